#include "screencatalog.h"

#include "academicperiodpage.h"
#include "screenregistry.h"
#include "screenservices.h"

// Each feature adds its screen here with one ScreenRegistry::add call. Screens
// not added yet show a placeholder naming them; the workspace brings its own
// dashboard.
void ScreenCatalog::registerAll(ScreenRegistry &screens)
{
    screens.add(ScreenId::AcademicPeriod, [](const ScreenServices &services, const QString &tabId) {
        return new AcademicPeriodPage(services.api, services.queue, services.school, services.workspace,
                                      tabId);
    });
}
