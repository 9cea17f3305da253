#include "app/screencatalog.h"

#include "academic/classes/classespage.h"
#include "academic/classes/classesrules.h"
#include "academic/period/academicperiodpage.h"
#include "academic/period/academicperiodrules.h"
#include "academic/period/periodeditors.h"
#include "academic/subjects/subjectspage.h"
#include "academic/subjects/subjectsrules.h"
#include "academic/timetable/timetablepage.h"
#include "academic/timetable/timetablerules.h"
#include "admin/calendar/calendarpage.h"
#include "admin/calendar/calendarrules.h"
#include "admin/notices/noticerules.h"
#include "admin/notices/noticespage.h"
#include "core/authstore.h"
#include "core/mutationqueue.h"
#include "finance/inventory/inventorypage.h"
#include "finance/inventory/inventoryrules.h"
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
    screens.add(ScreenId::Subjects, [](const ScreenServices &services, const QString &) {
        return new SubjectsPage(services.api, services.queue, services.school, services.workspace,
                                services.auth.user().value_or(QJsonObject()));
    });
    screens.add(ScreenId::Classes, [](const ScreenServices &services, const QString &) {
        return new ClassesPage(services.api, services.queue, services.school);
    });
    screens.add(ScreenId::Timetable, [](const ScreenServices &services, const QString &) {
        return new TimetablePage(services.api, services.queue, services.school, services.printHost);
    });
    screens.add(ScreenId::Calendar, [](const ScreenServices &services, const QString &) {
        return new CalendarPage(services.api, services.queue, services.school);
    });
    screens.add(ScreenId::Notifications, [](const ScreenServices &services, const QString &) {
        return new NoticesPage(services.api, services.queue, services.school, services.auth,
                               services.noticeReads);
    });
    screens.add(ScreenId::Inventory, [](const ScreenServices &services, const QString &) {
        return new InventoryPage(services.api, services.queue, services.school);
    });
}

void ScreenCatalog::describeWrites(MutationQueue &queue, WriteEditors &editors, ApiClient &api)
{
    for (WriteKind &kind : AcademicPeriodRules::writeKinds())
        queue.catalog().add(std::move(kind));
    PeriodEditors::addTo(editors, api, queue);
    for (WriteKind &kind : SubjectsRules::writeKinds())
        queue.catalog().add(std::move(kind));
    for (WriteKind &kind : ClassesRules::writeKinds())
        queue.catalog().add(std::move(kind));
    for (WriteKind &kind : TimetableRules::writeKinds())
        queue.catalog().add(std::move(kind));
    for (WriteKind &kind : CalendarRules::writeKinds())
        queue.catalog().add(std::move(kind));
    for (WriteKind &kind : InventoryRules::writeKinds())
        queue.catalog().add(std::move(kind));
    for (WriteKind &kind : NoticeRules::writeKinds())
        queue.catalog().add(std::move(kind));
}
