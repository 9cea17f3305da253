// Compiled into every test. Qt's test locations keep a test out of the developer's real
// folders on every system: HOME and XDG_* isolate it on Linux, but Windows ignores them.
#include <QCoreApplication>
#include <QStandardPaths>

namespace {

void useTestLocations()
{
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(useTestLocations)
