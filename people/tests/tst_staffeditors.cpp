// "Edit and send again" for the staff directory's forms: a refused create, edit or import opens in
// its form, filled with what it sent and offering only what the signed-in user may give; the
// corrected write takes the refused one's place and still hands over the sign-in details it brings.
#include "core/signindetailsstore.h"
#include "kit/writeeditors.h"
#include "people/staff/staffeditors.h"
#include "people/staff/staffimportdialog.h"
#include "people/staff/staffrules.h"
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/corestores.h"
#include "testsupport/refusedwrites.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/signinreply.h"
#include "testsupport/waitfor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using QuilloryTest::Correction;

namespace {

// The member used by most rows below, a teacher with one extra permission. The values are given by
// position, and the correction rows repeat some of them as what the form must show, so the two
// have to be changed together.
StaffRules::StaffForm ada()
{
    return { u"Ada"_s,         u"Obi"_s,    {},           u"STF/001"_s,         u"ada@school.test"_s,
             u"08031234567"_s, u"Female"_s, u"teacher"_s, { u"exam-officer"_s } };
}

// Reads the data behind the entries and not their visible labels, because that is what the tests
// compare and look up. The order of the box is kept, so a comparison also checks the order.
QStringList rolesOffered(const QComboBox &roles)
{
    QStringList offered;
    for (int index = 0; index < roles.count(); ++index)
        offered.append(roles.itemData(index).toString());
    return offered;
}

} // namespace

// The stores are built here by hand and not by a shared fixture, and a test signs in before it
// opens a form, since the role of the signed-in user decides what the form offers.
class TestStaffEditors final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void correctionTakesTheRefusedWritesPlace_data();
    void correctionTakesTheRefusedWritesPlace();
    void correctedFormOffersOnlyWhatTheUserMayGive();
    void correctedCreateStillHandsOverSignInDetails();
    void importIsCorrectedWithAnotherWorkbook();

private:
    // Sets the login reply for the role and waits until the sign-in is finished, so forms opened
    // afterwards find a user.
    void signIn(const QString &role);
    // Opens the editor of the only refused write over m_host.
    FormDialog *editRefused();

    // The members are declared in the order they depend on one another: the stores need the folder
    // and the server, and the editors need the stores. Destroying the object in the usual reverse
    // order would respect that too.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<WriteEditors> m_editors;
    std::unique_ptr<QWidget> m_host;
};

void TestStaffEditors::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    // What a director's replay refreshes afterwards.
    m_server->route("GET", "/schools/dashboard/overview", ScriptedResponse { 200, R"({"data":{}})" });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    // The queue's catalogue has to know the staff writes before a test queues one, so this is done
    // as soon as the stores exist.
    for (const WriteKind &kind : StaffRules::writeKinds())
        m_stores->queue.catalog().add(kind);
    m_editors = std::make_unique<WriteEditors>(m_stores->queue, m_stores->sync);
    // The editors are given the sign-in store because the roles and permissions a form may offer
    // depend on who is signed in.
    StaffEditors::addTo(*m_editors, m_stores->auth);
    m_host = std::make_unique<QWidget>();
    m_host->resize(1000, 700);
    m_host->show();
}

// Takes things down in the reverse of the order init built them. The editors hold on to the queue
// and sync inside the stores, so they go before the stores, and the server and folder go last
// because the stores were set up on them.
void TestStaffEditors::cleanup()
{
    m_host.reset();
    m_editors.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

void TestStaffEditors::signIn(const QString &role)
{
    m_server->route("POST", "/staff/login", ScriptedResponse { 200, QuilloryTest::signInReply(role) });
    QVERIFY(QuilloryTest::waitFor(m_stores->auth.login(role + u"@school.test"_s, u"secret"_s)).ok());
}

// Gives null unless the queue holds exactly one write, so a test that queued too much or too
// little fails at its own check of the dialog and does not open the wrong entry.
FormDialog *TestStaffEditors::editRefused()
{
    const QList<QueuedMutation> &queued = m_stores->queue.mutations();
    return queued.size() == 1 ? m_editors->edit(queued.first(), m_host.get()) : nullptr;
}

// The last two values of a correction need not concern the field that was changed. Some rows
// change one field and look at another, to show that the rest of the write survives the trip
// through the form.
void TestStaffEditors::correctionTakesTheRefusedWritesPlace_data()
{
    QTest::addColumn<WriteDescriptor>("write");
    QTest::addColumn<QuilloryTest::Correction>("correction");

    QTest::newRow("new member's name")
        << StaffRules::createWrite(ada())
        << Correction { u"staffFirstName"_s, u"Ada"_s, u"Adaeze"_s, u"firstName"_s, u"Adaeze"_s };
    QTest::newRow("new member's role")
        << StaffRules::createWrite(ada())
        << Correction { u"staffRole"_s, u"teacher"_s, u"librarian"_s, u"staffType"_s, u"librarian"_s };
    // Just the staff number is changed; what is checked is that the permission ticked in the
    // refused write is still sent.
    QTest::newRow("new member's permission")
        << StaffRules::createWrite(ada())
        << Correction { u"staffNumber"_s, u"STF/001"_s, u"STF/010"_s, u"permissions/0"_s, u"exam-officer"_s };
    QTest::newRow("member's e-mail") << StaffRules::updateWrite(u"s1"_s, ada())
                                     << Correction { u"staffEmail"_s, u"ada@school.test"_s,
                                                     u"ada.obi@school.test"_s, u"email"_s,
                                                     u"ada.obi@school.test"_s };
    // The phone number changes, and the staff ID must go out as it was.
    QTest::newRow("member's staff ID stays")
        << StaffRules::updateWrite(u"s1"_s, ada())
        << Correction { u"staffPhone"_s, u"08031234567"_s, u"08039876543"_s, u"staffId"_s, u"STF/001"_s };
}

void TestStaffEditors::correctionTakesTheRefusedWritesPlace()
{
    QFETCH(WriteDescriptor, write);
    QFETCH(QuilloryTest::Correction, correction);
    // Signed in as a director, so that the roles and permissions used in the rows are on offer in
    // the form.
    signIn(u"director"_s);
    const QString problem = QuilloryTest::correctInPlace(*m_stores, *m_server, *m_editors, write, correction);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestStaffEditors::correctedFormOffersOnlyWhatTheUserMayGive()
{
    // Sent by someone who may give more, or refused for giving more than this user may.
    StaffRules::StaffForm principal = ada();
    // The refused write asks for a role and a permission that the admin officer signed in below is
    // not offered, next to one permission that is.
    principal.staffType = u"principal"_s;
    principal.permissions = { u"finance-officer"_s, u"admin-officer"_s };
    signIn(u"admin-officer"_s);
    QVERIFY(QuilloryTest::queueRefused(*m_stores, *m_server, { StaffRules::createWrite(principal) },
                                       u"You may not create a principal."_s));
    FormDialog *dialog = editRefused();
    QVERIFY(dialog);
    ModalDialog &form = *dialog->modal();

    auto *roles = form.findChild<QComboBox *>(u"staffRole"_s);
    // The refused role, principal, is missing from the choices, so the form cannot show it as
    // selected.
    QCOMPARE(rolesOffered(*roles),
             QStringList({ u"teacher"_s, u"non-academic"_s, u"librarian"_s, u"counselor"_s }));
    // No entry is chosen in its place. Falling back to the first one would quietly turn a
    // principal into a teacher if the user saved without looking.
    QCOMPARE(roles->currentIndex(), -1);
    // There is no box at all for the permission this user may not give, while the one they may
    // give is present and still ticked from the refused write.
    QVERIFY(!form.findChild<QCheckBox *>(u"permission-finance-officer"_s));
    QVERIFY(form.findChild<QCheckBox *>(u"permission-admin-officer"_s)->isChecked());
    QCOMPARE(form.findChild<QLineEdit *>(u"staffFirstName"_s)->text(), u"Ada"_s);

    // Saving now must fail inside the form: the dialog stays open and asks for the role, so the
    // write in the queue is not yet replaced.
    dialog->saveButton()->click();
    QVERIFY(dialog->isOpen());
    QCOMPARE(dialog->error(), u"Choose the role."_s);
    // The entry is found by its data and not by a position, so the test does not depend on where
    // the role stands in the list.
    roles->setCurrentIndex(roles->findData(u"librarian"_s));
    dialog->saveButton()->click();
    QVERIFY2(!dialog->isOpen(), qPrintable(dialog->error()));
    const QJsonObject sent = m_stores->queue.mutations().first().payload.toObject();
    QCOMPARE(sent.value("staffType"_L1).toString(), u"librarian"_s);
    // The finance permission from the refused write has gone, since it had no box to carry it
    // over.
    QCOMPARE(sent.value("permissions"_L1).toArray(), QJsonArray({ u"admin-officer"_s }));
}

void TestStaffEditors::correctedCreateStillHandsOverSignInDetails()
{
    signIn(u"director"_s);
    QVERIFY(QuilloryTest::queueRefused(*m_stores, *m_server, { StaffRules::createWrite(ada()) },
                                       u"The staff ID STF/001 is taken."_s));
    FormDialog *dialog = editRefused();
    QVERIFY(dialog);
    dialog->modal()->findChild<QLineEdit *>(u"staffFirstName"_s)->setText(u"Adaeze"_s);
    dialog->modal()->findChild<QLineEdit *>(u"staffNumber"_s)->setText(u"STF/010"_s);
    // The reply names nobody: the name comes from the corrected write.
    m_server->route("POST", "/staff/create",
                    ScriptedResponse { 201, R"({"data":{"temporaryPassword":"Tmp-4821"}})" });
    // The store is created before the save so that it is there to take the temporary password when
    // the reply arrives.
    SignInDetailsStore held(m_stores->queue, m_stores->secureStorage);
    dialog->saveButton()->click();

    // Sending goes on in the background, so this keeps the event loop running until the queue is
    // empty or the time runs out. The details can be looked at just after that.
    QTRY_VERIFY(m_stores->queue.mutations().isEmpty());
    // The reply brings the password alone. The first name is the corrected Adaeze and not the Ada
    // of the refused write, and the details are kept under the id of the director who sent it.
    QCOMPARE(held.waitingFor(u"staff-director"_s),
             QList<SignInDetails>({ { u"Adaeze Obi"_s, u"ada@school.test"_s, u"Tmp-4821"_s, false } }));
    // The refused attempt went to the same address, so the last request is the one that carries
    // the correction.
    const QList<RecordedRequest> sent = m_server->requestsTo("/staff/create");
    QVERIFY(sent.last().body.contains("STF/010"));
}

void TestStaffEditors::importIsCorrectedWithAnotherWorkbook()
{
    signIn(u"director"_s);
    // The rows are written in the shape of the payload, with first name and surname apart. The
    // dialog must give back the same array unchanged after opening, while its preview joins the
    // two as "Ada Obi".
    const QJsonArray rows { QJsonObject { { u"firstName"_s, u"Ada"_s },
                                          { u"surname"_s, u"Obi"_s },
                                          { u"staffId"_s, u"STF/001"_s },
                                          { u"gender"_s, u"Female"_s },
                                          { u"phoneNumber"_s, u"08031234567"_s },
                                          { u"email"_s, u"ada@school.test"_s },
                                          { u"staffType"_s, u"teacher"_s } } };
    QVERIFY(QuilloryTest::queueRefused(*m_stores, *m_server, { StaffRules::importWrite(rows) },
                                       u"The staff ID STF/001 is taken."_s));
    // Copied now because the entry leaves the queue once the corrected write is accepted, and its
    // key is still needed for the last comparison.
    const QueuedMutation refused = m_stores->queue.mutations().first();
    auto *dialog = qobject_cast<StaffImportDialog *>(editRefused());
    QVERIFY(dialog);
    QCOMPARE(dialog->rows(), rows);
    QCOMPARE(dialog->preview()->rowCount(), 1);
    QCOMPARE(dialog->preview()->item(0, 0)->text(), u"Ada Obi"_s);
    // The server's reason is shown as soon as the form opens, so the user can see what has to be
    // put right.
    QCOMPARE(dialog->error(), u"The staff ID STF/001 is taken."_s);

    const QString workbook = m_folder->filePath(u"corrected.xlsx"_s);
    // The workbook has one column for the full name and uses labels such as "Teacher", unlike the
    // payload above, so reading it takes more than copying cells.
    QVERIFY(!Spreadsheet::writeWorkbook(
        workbook, u"Staff"_s,
        { { u"Full Name"_s, u"Staff ID"_s, u"Email"_s, u"Phone"_s, u"Gender"_s, u"Role"_s },
          { u"Ada Obi"_s, u"STF/010"_s, u"ada@school.test"_s, u"08031234567"_s, u"Female"_s, u"Teacher"_s },
          { u"Yusuf Danladi"_s, u"STF/011"_s, u"yusuf@school.test"_s, u"08031110062"_s, u"Male"_s,
            u"Librarian"_s } }));
    // The rows from the refused write are cleared first, as a user would do, and the preview then
    // shows just the two from the workbook.
    dialog->modal()->findChild<QPushButton *>(u"clearImport"_s)->click();
    dialog->readFile(workbook);
    QCOMPARE(dialog->preview()->rowCount(), 2);
    // One reply brings credentials for both members, and the store is expected to end up holding
    // two separate entries for the director.
    m_server->route("POST", "/staff/bulk-create",
                    ScriptedResponse { 201, R"({"data":{"createdCount":2,"credentials":[
                        {"name":"Ada Obi","email":"ada@school.test","temporaryPassword":"Tmp-1"},
                        {"name":"Yusuf Danladi","email":"yusuf@school.test","temporaryPassword":"Tmp-2"}]}})" });
    SignInDetailsStore held(m_stores->queue, m_stores->secureStorage);
    dialog->saveButton()->click();

    QTRY_VERIFY(m_stores->queue.mutations().isEmpty());
    QCOMPARE(held.waitingFor(u"staff-director"_s).size(), 2);
    const RecordedRequest sent = m_server->requestsTo("/staff/bulk-create").last();
    QVERIFY(sent.body.contains("STF/011"));
    // The corrected import must go out under a new key. Under the old one, a server that honours
    // idempotency keys could answer with the earlier refusal and never look at the new rows.
    QVERIFY(sent.headers.value("idempotency-key") != refused.sendKey().toUtf8());
}

// Combo boxes, check boxes and dialogs are created here, so the test needs a full application
// object.
QTEST_MAIN(TestStaffEditors)
#include "tst_staffeditors.moc"
