#include "app/screencatalog.h"

#include "academic/period/academicperiodpage.h"
#include "academic/period/academicperiodrules.h"
#include "academic/period/periodeditors.h"
#include "core/authstore.h"
#include "core/buildconfig.h"
#include "core/mutationqueue.h"
#include "workspace/screenregistry.h"
#include "workspace/screenservices.h"
#include "workspace/settings/settingspage.h"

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

void ScreenCatalog::describeWrites(MutationQueue &queue, WriteEditors &editors, ApiClient &api)
{
    for (WriteKind &kind : AcademicPeriodRules::writeKinds())
        queue.catalog().add(std::move(kind));
    PeriodEditors::addTo(editors, api, queue);
}
