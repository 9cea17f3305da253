#include "app/screencatalog.h"

#include "academic/period/academicperiodpage.h"
#include "academic/period/academicperiodrules.h"
#include "academic/period/periodeditors.h"
#include "admin/activitylog/activitylogpage.h"
#include "admin/branches/branchespage.h"
#include "admin/branches/branchrules.h"
#include "admin/complaints/complaintspage.h"
#include "admin/complaints/complaintsrules.h"
#include "core/authstore.h"
#include "core/mutationqueue.h"
#include "workspace/screenregistry.h"
#include "workspace/screenservices.h"

// Each feature adds its screen here with one ScreenRegistry::add call. Screens
// not added yet show a placeholder naming them; the workspace brings its own
// dashboard.
void ScreenCatalog::registerAll(ScreenRegistry &screens)
{
    screens.add(ScreenId::AcademicPeriod, [](const ScreenServices &services, const QString &tabId) {
        return new AcademicPeriodPage(services.api, services.queue, services.school, services.workspace,
                                      tabId);
    });
    screens.add(ScreenId::Complaints, [](const ScreenServices &services, const QString &) {
        const QString role = services.auth.user().value_or(QJsonObject {}).value(u"staffType").toString();
        return new ComplaintsPage(services.api, services.queue, services.school, role);
    });
    screens.add(ScreenId::ActivityLog, [](const ScreenServices &services, const QString &) {
        return new ActivityLogPage(services.api, services.queue, services.school);
    });
    screens.add(ScreenId::Branches, [](const ScreenServices &services, const QString &) {
        return new BranchesPage(services.api, services.queue, services.school);
    });
}

void ScreenCatalog::describeWrites(MutationQueue &queue, WriteEditors &editors, ApiClient &api)
{
    for (WriteKind &kind : AcademicPeriodRules::writeKinds())
        queue.catalog().add(std::move(kind));
    PeriodEditors::addTo(editors, api, queue);
    for (QList<WriteKind> kinds : { ComplaintsRules::writeKinds(), BranchRules::writeKinds() }) {
        for (WriteKind &kind : kinds)
            queue.catalog().add(std::move(kind));
    }
}
