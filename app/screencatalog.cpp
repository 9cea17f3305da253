#include "screencatalog.h"

#include "screenregistry.h"

// Each feature adds its screen here with one ScreenRegistry::add call. Screens
// not added yet show a placeholder naming them; the workspace brings its own
// dashboard.
void ScreenCatalog::registerAll(ScreenRegistry &screens)
{
    Q_UNUSED(screens);
}
