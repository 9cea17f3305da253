// "Edit and send again" for the calendar, notice, ticket and branch forms: a write the server
// refused opens in its form, filled with what it sent, and the correction takes its place in the queue.
#include "admin/branches/brancheditors.h"
#include "admin/branches/branchrules.h"
#include "admin/calendar/calendareditors.h"
#include "admin/calendar/calendarrules.h"
#include "admin/complaints/complainteditors.h"
#include "admin/complaints/complaintsrules.h"
#include "admin/notices/noticeeditors.h"
#include "admin/notices/noticerules.h"
#include "kit/writeeditors.h"
#include "testsupport/refusedwrites.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using QuilloryTest::Correction;

// Runs one test body over a table of writes, each row pairing a refused write with the correction
// to type in. Qt Test calls init() and cleanup() around each data row, not just around the
// function, so every row gets a fixture of its own and nothing queued by one row is there for the
// next.
class TestAdminEditors final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void correctionTakesTheRefusedWritesPlace_data();
    void correctionTakesTheRefusedWritesPlace();

private:
    std::unique_ptr<QuilloryTest::EditorsFixture> m_fixture;
};

void TestAdminEditors::init()
{
    m_fixture = std::make_unique<QuilloryTest::EditorsFixture>();
    // The kinds of all four areas are joined because every row uses this same start, whichever
    // area its write belongs to. A failed start returns here and the row's body isn't run.
    QVERIFY(m_fixture->start(CalendarRules::writeKinds() + NoticeRules::writeKinds()
                             + ComplaintsRules::writeKinds() + BranchRules::writeKinds()));
}

void TestAdminEditors::cleanup()
{
    // Takes the old fixture down before the next init(). Without it, make_unique would build the
    // new fixture while the old one was still alive, as the assignment destroys the old one last.
    m_fixture.reset();
}

void TestAdminEditors::correctionTakesTheRefusedWritesPlace_data()
{
    QTest::addColumn<WriteDescriptor>("write");
    // The five texts of a correction run in this order: the field in the form, the refused text it
    // should open with, the text typed over it, the key in the body and the value expected there.
    QTest::addColumn<QuilloryTest::Correction>("correction");

    // Shared by the new and the edited event, so both start from the same values and differ only
    // in the kind of write.
    const CalendarRules::EventFields fair { u"Science fair"_s, u"In the hall."_s, u"event"_s,
                                            QDate(2026, 3, 30), QDate(2026, 4, 2) };
    QTest::newRow("new event") << CalendarRules::addWrite(
        fair) << Correction { u"eventTitle"_s, u"Science fair"_s, u"Art fair"_s, u"title"_s, u"Art fair"_s };
    QTest::newRow("event edit") << CalendarRules::editWrite(u"e1"_s, fair)
                                << Correction { u"eventDetails"_s, u"In the hall."_s, u"On the field."_s,
                                                u"description"_s, u"On the field."_s };
    QTest::newRow("notice edit") << NoticeRules::editWrite(u"n1"_s, u"Fees due"_s, u"Pay by Friday."_s)
                                 << Correction { u"editMessage"_s, u"Pay by Friday."_s, u"Pay by Monday."_s,
                                                 u"message"_s, u"Pay by Monday."_s };
    QTest::newRow("ticket to the school")
        << ComplaintsRules::fileTicketWrite(ComplaintsRules::toSchool, u"Leaking roof"_s, u"Room 4."_s)
        << Correction { u"ticketSubject"_s, u"Leaking roof"_s, u"Broken window"_s, u"subject"_s,
                        u"Broken window"_s };
    // Same function as the row above with the other direction. This row corrects the message
    // instead of the subject, so both fields of the ticket form are covered.
    QTest::newRow("ticket to the platform")
        << ComplaintsRules::fileTicketWrite(ComplaintsRules::toPlatform, u"Login fails"_s, u"Since Monday."_s)
        << Correction { u"ticketMessage"_s, u"Since Monday."_s, u"Since Tuesday."_s, u"message"_s,
                        u"Since Tuesday."_s };
    // Filled by member name, so whatever isn't set here keeps its default.
    BranchRules::Fields lekki;
    lekki.name = u"Lekki Campus"_s;
    lekki.city = u"Lagos"_s;
    lekki.email = u"lekki@school.test"_s;
    QTest::newRow("new branch") << BranchRules::addWrite(lekki, u"school1"_s)
                                << Correction { u"branchName"_s, u"Lekki Campus"_s, u"Ajah Campus"_s,
                                                u"branchName"_s, u"Ajah Campus"_s };
    // The form's field and the body's key differ here, "branchEmail" against "email", while in the
    // row above both are "branchName".
    QTest::newRow("branch edit") << BranchRules::editWrite(u"b1"_s, lekki)
                                 << Correction { u"branchEmail"_s, u"lekki@school.test"_s,
                                                 u"ajah@school.test"_s, u"email"_s, u"ajah@school.test"_s };
}

void TestAdminEditors::correctionTakesTheRefusedWritesPlace()
{
    QFETCH(WriteDescriptor, write);
    QFETCH(QuilloryTest::Correction, correction);
    CoreStores &stores = *m_fixture->stores;
    // The editors have to be added before correctInPlace runs, since that is where a write is
    // matched to its form. All four areas are added for each row, so a write must find its own
    // form among the others.
    WriteEditors editors(stores.queue, stores.sync);
    CalendarEditors::addTo(editors);
    NoticeEditors::addTo(editors);
    ComplaintEditors::addTo(editors);
    BranchEditors::addTo(editors);
    // The helper hands back a text rather than failing by itself. An empty one means the
    // correction went through; anything else becomes the failure message below.
    const QString problem
        = QuilloryTest::correctInPlace(stores, m_fixture->server, editors, write, correction);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_MAIN(TestAdminEditors)
#include "tst_admineditors.moc"
