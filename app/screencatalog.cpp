/*
 * Connects the feature screens to the rest of the program in two separate steps. registerAll gives
 * the ScreenRegistry a factory for each ScreenId; a factory builds its page only when it is
 * called, from the ScreenServices passed to it then and, for some screens, the tab id.
 * describeWrites puts the write kinds of the features into the catalog of the MutationQueue and
 * adds their correction forms to the WriteEditors. The two steps share no state, so a feature that
 * both shows a page and saves data needs an entry in each.
 */
#include "app/screencatalog.h"

#include "academic/classes/classeseditors.h"
#include "academic/classes/classespage.h"
#include "academic/classes/classesrules.h"
#include "academic/period/academicperiodpage.h"
#include "academic/period/academicperiodrules.h"
#include "academic/period/periodeditors.h"
#include "academic/subjects/subjectseditors.h"
#include "academic/subjects/subjectspage.h"
#include "academic/subjects/subjectsrules.h"
#include "academic/timetable/timetablepage.h"
#include "academic/timetable/timetablerules.h"
#include "admin/activitylog/activitylogpage.h"
#include "admin/branches/brancheditors.h"
#include "admin/branches/branchespage.h"
#include "admin/branches/branchrules.h"
#include "admin/calendar/calendareditors.h"
#include "admin/calendar/calendarpage.h"
#include "admin/calendar/calendarrules.h"
#include "admin/complaints/complainteditors.h"
#include "admin/complaints/complaintspage.h"
#include "admin/complaints/complaintsrules.h"
#include "admin/notices/noticeeditors.h"
#include "admin/notices/noticerules.h"
#include "admin/notices/noticespage.h"
#include "assessment/attendance/attendanceeditors.h"
#include "assessment/attendance/attendancepage.h"
#include "assessment/attendance/attendancerules.h"
#include "assessment/reportcards/reportcardrules.h"
#include "assessment/results/resultspage.h"
#include "assessment/scoresheet/scoresheetpage.h"
#include "assessment/scoresheet/scoresheetrules.h"
#include "core/authstore.h"
#include "core/buildconfig.h"
#include "core/mutationqueue.h"
#include "finance/expenses/expenseseditors.h"
#include "finance/expenses/expensespage.h"
#include "finance/expenses/expensesrules.h"
#include "finance/fees/feeseditors.h"
#include "finance/fees/feespage.h"
#include "finance/fees/feesrules.h"
#include "finance/inventory/inventoryeditors.h"
#include "finance/inventory/inventorypage.h"
#include "finance/inventory/inventoryrules.h"
#include "finance/subscription/subscriptionpage.h"
#include "people/admissions/admissionspage.h"
#include "people/admissions/admissionsrules.h"
#include "people/staff/staffeditors.h"
#include "people/staff/staffpage.h"
#include "people/staff/staffrules.h"
#include "people/students/studentseditors.h"
#include "people/students/studentspage.h"
#include "people/students/studentsrules.h"
#include "workspace/screenregistry.h"
#include "workspace/screenservices.h"
#include "workspace/settings/settingspage.h"

// Each feature adds its screen here with one ScreenRegistry::add call. Screens
// not added yet show a placeholder naming them; the workspace brings its own
// dashboard.
void ScreenCatalog::registerAll(ScreenRegistry &screens)
{
    // The lambda captures nothing: what a page needs comes in through the services argument. No
    // parent is passed to the page, so whoever calls the factory has to give it an owner.
    // Factories that leave the tab id unnamed build the same kind of page whatever the tab.
    screens.add(ScreenId::AcademicPeriod, [](const ScreenServices &services, const QString &tabId) {
        return new AcademicPeriodPage(services.api, services.queue, services.school, services.workspace,
                                      tabId);
    });
    // auth.user() is an optional. With no user in it, value_or supplies an empty object, so the
    // page gets a record without fields. It is read when the factory runs, not at registration, so
    // a page built after another sign-in gets the record held at that time.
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
    // AttendancePage derives from the user record whether to offer all classes. The date it takes
    // as today is left to the default of its constructor.
    screens.add(ScreenId::Attendance, [](const ScreenServices &services, const QString &) {
        return new AttendancePage(services.api, services.queue, services.auth.user().value_or(QJsonObject()));
    });
    // The return type is written out because the branches return different pointer types,
    // ResultsPage and ScoreSheetPage, and a lambda cannot deduce one type from both.
    screens.add(
        ScreenId::ScoresAndResults, [](const ScreenServices &services, const QString &tabId) -> QWidget * {
            // One screen id serves two pages. A tab for which the workspace gives no subject class
            // opens the results; a tab with one opens its score sheet.
            if (ScoreSheetPage::subjectClassIn(services.workspace, tabId).isEmpty())
                return new ResultsPage(services.api, services.queue, services.school, services.printHost,
                                       services.auth.user().value_or(QJsonObject()));
            return new ScoreSheetPage(services.api, services.queue, services.school, services.workspace,
                                      tabId);
        });
    screens.add(ScreenId::Calendar, [](const ScreenServices &services, const QString &) {
        return new CalendarPage(services.api, services.queue, services.school);
    });
    screens.add(ScreenId::Notifications, [](const ScreenServices &services, const QString &) {
        // This page gets the auth store itself, where other factories pass a copy of the user's
        // record.
        return new NoticesPage(services.api, services.queue, services.school, services.auth,
                               services.noticeReads);
    });
    // With no user, or a record without "school", value() gives an undefined QJsonValue, and the
    // page is still built with it.
    screens.add(ScreenId::FeesAndPayments, [](const ScreenServices &services, const QString &) {
        return new FeesPage(services.api, services.queue, services.school, services.printHost,
                            services.auth.user().value_or(QJsonObject()).value(u"school"));
    });
    screens.add(ScreenId::Expenses, [](const ScreenServices &services, const QString &) {
        return new ExpensesPage(services.api, services.queue, services.school);
    });
    screens.add(ScreenId::Inventory, [](const ScreenServices &services, const QString &) {
        return new InventoryPage(services.api, services.queue, services.school);
    });
    screens.add(ScreenId::Subscription, [](const ScreenServices &services, const QString &) {
        return new SubscriptionPage(services.api, services.queue, services.school);
    });
    screens.add(ScreenId::Complaints, [](const ScreenServices &services, const QString &) {
        // The role is empty when there is no user, when the field is absent or when it does not
        // hold a string.
        const QString role = services.auth.user().value_or(QJsonObject {}).value(u"staffType").toString();
        return new ComplaintsPage(services.api, services.queue, services.school, role);
    });
    screens.add(ScreenId::ActivityLog, [](const ScreenServices &services, const QString &) {
        return new ActivityLogPage(services.api, services.queue, services.school);
    });
    screens.add(ScreenId::Branches, [](const ScreenServices &services, const QString &) {
        return new BranchesPage(services.api, services.queue, services.school);
    });
    screens.add(ScreenId::Admissions, [](const ScreenServices &services, const QString &) {
        return new AdmissionsPage(services.api, services.queue, services.school, services.printHost,
                                  services.auth.user().value_or(QJsonObject()));
    });
    screens.add(ScreenId::Staff, [](const ScreenServices &services, const QString &) {
        return new StaffPage(services.api, services.queue, services.school,
                             services.auth.user().value_or(QJsonObject()));
    });
    screens.add(ScreenId::Students, [](const ScreenServices &services, const QString &) {
        return new StudentsPage(services.api, services.queue, services.school);
    });
    screens.add(ScreenId::Settings, [](const ScreenServices &services, const QString &) {
        return new SettingsPage(services.api, services.school, services.updater,
                                services.auth.user().value_or(QJsonObject()),
                                QString::fromLatin1(Quillory::BuildConfig::version));
    });
}

void ScreenCatalog::describeWrites(MutationQueue &queue, WriteEditors &editors, ApiClient &api,
                                   const AuthStore &auth)
{
    // The list goes by rules class, not by page, so report cards have an entry although no
    // ScreenId above is named for them. A new kind of write in a listed feature only has to appear
    // in its writeKinds(); this list changes when a feature is added.
    const QList<QList<WriteKind>> screens {
        AcademicPeriodRules::writeKinds(), SubjectsRules::writeKinds(),   ClassesRules::writeKinds(),
        TimetableRules::writeKinds(),      CalendarRules::writeKinds(),   InventoryRules::writeKinds(),
        NoticeRules::writeKinds(),         ComplaintsRules::writeKinds(), BranchRules::writeKinds(),
        AttendanceRules::writeKinds(),     ScoreSheetRules::writeKinds(), ReportCardRules::writeKinds(),
        FeesRules::writeKinds(),           ExpensesRules::writeKinds(),   StudentsRules::writeKinds(),
        AdmissionsRules::writeKinds(),     StaffRules::writeKinds()
    };
    // Flattens the lists in the order above: two features with three and two kinds make five add
    // calls.
    for (const QList<WriteKind> &kinds : screens) {
        for (const WriteKind &kind : kinds)
            queue.catalog().add(kind);
    }
    // Thirteen of the seventeen features listed above add forms. Timetable, score sheet, report
    // card and admissions writes have kinds but no addTo call here.
    PeriodEditors::addTo(editors, api, queue);
    AttendanceEditors::addTo(editors, api);
    SubjectsEditors::addTo(editors, api);
    ClassesEditors::addTo(editors, api);
    CalendarEditors::addTo(editors);
    NoticeEditors::addTo(editors);
    ComplaintEditors::addTo(editors);
    BranchEditors::addTo(editors);
    InventoryEditors::addTo(editors, api);
    FeesEditors::addTo(editors, api);
    ExpensesEditors::addTo(editors, api);
    // The forms get the store and not a user record read now, so the call does not tie them to
    // whoever is signed in at this moment.
    StaffEditors::addTo(editors, auth);
    StudentsEditors::addTo(editors, api);
}
