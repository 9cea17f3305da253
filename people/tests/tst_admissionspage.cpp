// The admissions screen against a scripted server: the cycles and their actions, the applicants
// of a cycle, decisions shown only once the server recorded them, and the acceptance letter.
#include "core/schoolstore.h"
#include "kit/datefield.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "kit/signindetailsdialog.h"
#include "kit/writenotice.h"
#include "people/admissions/admissionspage.h"
#include "people/admissions/declinedialog.h"
#include "people/admissions/dossierdialog.h"
#include "people/admissions/letterdialog.h"
#include "people/admissions/newcycledialog.h"
#include "people/students/studentformdialog.h"
#include "people/tests/admissionsdriver.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "workspace/printhost.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs the real admissions page against a local server with scripted answers and checks both what
// the page shows and what the server was sent. Each test gets its own server, stores and print
// host from init, then opens the page through openPage or openApplicants and works it through the
// driver. The replies for the applicants and for decisions live in two members that the routes
// read at each request, so a test can change the server's answer while the page is open. Closing
// the server in mid-test stands for a lost connection.
const QByteArray cycles = R"({"data":[
  {"_id":"c1","title":"2026 General Admissions","sessionId":{"_id":"s1","session":"2025/2026"},
   "applicationFee":15000,"startDate":"2026-01-12T00:00:00.000Z","endDate":"2026-07-31T00:00:00.000Z",
   "maxApplications":50,"currentApplications":12,"status":"open"},
  {"_id":"c2","title":"2025 General Admissions","sessionId":"s0","applicationFee":10000,
   "startDate":"2025-03-01T00:00:00.000Z","endDate":"2025-07-31T00:00:00.000Z","currentApplications":6,
   "status":"closed"},
  {"_id":"c3","title":"Scholarship Entrance","sessionId":{"_id":"s1","session":"2025/2026"},"applicationFee":0,
   "startDate":"2026-05-04T00:00:00.000Z","endDate":"2026-06-30T00:00:00.000Z","currentApplications":0,
   "status":"draft"}]})";

// The first applicant is undecided and has markup in the name, for the plain text checks. The
// second is already approved, so it serves the tests of the letter and the enrolment.
const QByteArray applicants = R"({"data":[
  {"_id":"a1","trackingId":"APP-2026-AAA111","childFullName":"<b>Amaka</b> Obi",
   "child":{"gender":"Female","classToBeEnrolled":"JSS 1","dateOfBirth":"2014-05-02T00:00:00.000Z"},
   "parentFullName":"Mrs Ngozi Obi","parentFullPhoneNumber":"08031234567","parent":{"email":"ngozi@example.com"},
   "paymentStatus":"paid","applicationStatus":"submitted","reviewNotes":""},
  {"_id":"a2","trackingId":"APP-2026-BBB222","childFullName":"Tunde Bakare",
   "child":{"gender":"Male","classToBeEnrolled":"Primary 4"},"parentFullName":"Mr Kola Bakare",
   "parentFullPhoneNumber":"08099998888","parent":{},"paymentStatus":"unpaid","applicationStatus":"approved",
   "reviewNotes":"Application approved after review"}]})";

ScriptedResponse json(int status, const QByteArray &body)
{
    return { status, body };
}

} // namespace

// Qt Test runs the private slots by name: initTestCase once, init and cleanup around every test
// and every data row, and a slot ending in _data to supply the rows of the test it is named after.
class TestAdmissionsPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsCyclesAndTheirActions();
    void viewApplicantsAlwaysOpensThePane();
    void applicantTextIsPlain();
    void failedApplicantsLoadIsAnError();
    void approvalShowsOnceRecorded_data();
    void approvalShowsOnceRecorded();
    void declineKeepsItsReasonAfterARefusal();
    void letterIsWithheldWithoutTheSchoolsName();
    void cycleFormChecksBeforeSending();
    void acceptedApplicantIsEnrolledFromTheApplication();

private:
    std::unique_ptr<AdmissionsPage> openPage(const QJsonObject &user = {});
    std::unique_ptr<AdmissionsPage> openApplicants();

    // Members are destroyed from the last to the first, so this order matches the one in cleanup:
    // the stores go before the server and the folder they were built on.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<PrintHost> m_printHost;
    // The answer to every status change, looked up when the request arrives.
    ScriptedResponse m_decision { 200, R"({"message":"Decision recorded."})" };
    ScriptedResponse m_applicants { 200, applicants };
};

// Amounts such as "₦15,000" are compared as text, so the default locale is fixed here instead of
// being taken from the machine that runs the tests.
void TestAdmissionsPage::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
}

void TestAdmissionsPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    // One test object serves all the tests, so an answer changed by the previous test would still
    // be in force without these two resets.
    m_decision = { 200, R"({"message":"Decision recorded."})" };
    m_applicants = { 200, applicants };
    m_server->route("GET", "/application", json(200, cycles));
    m_server->route("GET", "/session", json(200, R"({"sessions":[{"_id":"s1","session":"2025/2026"}]})"));
    // A function instead of a fixed reply: it reads the member at each request, which lets a test
    // turn a 500 into a 200 between two loads.
    m_server->route("GET", "/admission", [this](const RecordedRequest &) { return m_applicants; });
    // The enrolment test relies on these ids: "Primary 4" is class k1 in section sec1.
    m_server->route("GET", "/class", json(200, R"({"data":[{"_id":"g1","classes":[
      {"_id":"k1","code":"Primary 4","subclass":"A","section":{"_id":"sec1","name":"Primary"}},
      {"_id":"k2","code":"JSS 1","subclass":"A","section":{"_id":"sec2","name":"Junior"}}]}]})"));
    // Makes one route per applicant, such as /admission/a1/status. Both give the same answer, so
    // the handler has no need of the id.
    for (const QByteArray id : { "a1", "a2" })
        m_server->route("PATCH", "/admission/" + id + "/status",
                        [this](const RecordedRequest &) { return m_decision; });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_printHost = std::make_unique<PrintHost>(nullptr);
}

// Takes things down in the reverse of the order init made them, with the folder last because the
// stores were given its path. The pages are local to the tests and are gone by now.
void TestAdmissionsPage::cleanup()
{
    m_printHost.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// A page that does not settle is still returned, with only a warning, and the calling test then
// fails at its own checks. QVERIFY is no choice here, as it leaves by a plain return and this
// function has to return a value.
std::unique_ptr<AdmissionsPage> TestAdmissionsPage::openPage(const QJsonObject &user)
{
    auto page = std::make_unique<AdmissionsPage>(m_stores->api, m_stores->queue, m_stores->school,
                                                 *m_printHost, user);
    page->resize(1300, 800);
    page->show();
    if (!AdmissionsDriver::settle(*page))
        qWarning("the cycles did not load");
    return page;
}

// Opens cycle c1 by its title. As in openPage a failure only warns, which lets
// failedApplicantsLoadIsAnError use it with a server that answers 500.
std::unique_ptr<AdmissionsPage> TestAdmissionsPage::openApplicants()
{
    auto page = openPage();
    if (!AdmissionsDriver::viewApplicants(*page, u"2026 General Admissions"_s))
        qWarning("the applicants did not open");
    return page;
}

void TestAdmissionsPage::showsCyclesAndTheirActions()
{
    const auto page = openPage();
    const RecordTable &table = *page->cyclesTable();
    QCOMPARE(table.rowsShown(), 3);
    QCOMPARE(table.textShown(0, 1), u"2025/2026"_s);
    QCOMPARE(table.textShown(0, 2), u"₦15,000"_s);
    QCOMPARE(table.textShown(0, 3), u"2026-01-12 to 2026-07-31"_s);
    QCOMPARE(table.textShown(0, 4), u"12 / 50"_s);
    // The second cycle names its session by the bare id s0, and the session list holds only s1, so
    // there is no name to show.
    QCOMPARE(table.textShown(1, 1), u"—"_s);
    // This cycle has no maxApplications, so the count stands alone, where the first cycle shows
    // "12 / 50".
    QCOMPARE(table.textShown(1, 4), u"6"_s);
    QCOMPARE(AdmissionsDriver::rowButton(table, 0, u"toggleCycle"_s)->text(), u"Close"_s);
    QCOMPARE(AdmissionsDriver::rowButton(table, 1, u"toggleCycle"_s)->text(), u"Reopen"_s);
    // A draft can be neither closed nor reopened, so its row has no such button, though its
    // applicants can still be viewed.
    QVERIFY(!AdmissionsDriver::rowButton(table, 2, u"toggleCycle"_s));
    QVERIFY(AdmissionsDriver::rowButton(table, 2, u"viewApplicants"_s));
    QCOMPARE(page->cyclesSwitch()->text(), u"Admission Cycles (3)"_s);
    QVERIFY(!page->applicantsSwitch()->isEnabled());
}

void TestAdmissionsPage::viewApplicantsAlwaysOpensThePane()
{
    const auto page = openApplicants();
    QCOMPARE(page->pane(), AdmissionsPage::Pane::Applicants);
    QCOMPARE(page->applicantsTable()->rowsShown(), 2);
    // In a button's text Qt takes a single ampersand as the mark of a shortcut key; the doubled
    // one is shown as one.
    QCOMPARE(page->applicantsSwitch()->text(), u"Candidates && Applicants (2)"_s);
    page->cyclesSwitch()->click();
    QCOMPARE(page->pane(), AdmissionsPage::Pane::Cycles);
    QVERIFY(AdmissionsDriver::viewApplicants(*page, u"2026 General Admissions"_s));
    QCOMPARE(page->pane(), AdmissionsPage::Pane::Applicants);
    QCOMPARE(page->applicantsTable()->rowsShown(), 2);
    // The pane was opened twice for the same cycle, yet the server saw one read: the second
    // opening shows the rows already loaded.
    const QList<RecordedRequest> reads = m_server->requestsTo("/admission");
    QCOMPARE(reads.size(), 1);
    QCOMPARE(reads.first().target, QByteArray("/api/v1/admission?applicationId=c1&limit=200"));
}

void TestAdmissionsPage::applicantTextIsPlain()
{
    const auto page = openApplicants();
    QCOMPARE(page->applicantsTable()->textShown(0, 1), u"<b>Amaka</b> Obi\nFemale"_s);
    QVERIFY(AdmissionsDriver::openDossier(*page, u"<b>Amaka</b> Obi"_s));
    const auto *name = page->dossier()->modal()->findChild<QLabel *>(u"dossierName"_s);
    QCOMPARE(name->text(), u"<b>Amaka</b> Obi"_s);
    // A label left on automatic format could take the tags in this name for markup and show it in
    // bold.
    QCOMPARE(name->textFormat(), Qt::PlainText);
    page->dossier()->close();
    page->searchField()->setText(u"bakare"_s);
    QCOMPARE(page->applicantsTable()->rowsShown(), 1);
    // Cleared first, so that the status filter below is tested by itself.
    page->searchField()->clear();
    // The status stored as "approved" goes by the label Accepted, so of the two applicants only
    // the second remains.
    page->statusSwitch().at(3)->click(); // Accepted
    QCOMPARE(page->applicantsTable()->rowsShown(), 1);
    QCOMPARE(page->applicantsTable()->textShown(0, 0), u"APP-2026-BBB222"_s);
}

void TestAdmissionsPage::failedApplicantsLoadIsAnError()
{
    m_applicants = { 500, R"({"message":"The applicants could not be read."})" };
    const auto page = openApplicants();
    QCOMPARE(page->errorBanner()->message(), u"The applicants could not be read."_s);
    // The table is hidden so that a failed load cannot be taken for a cycle without applicants.
    QVERIFY(!page->applicantsTable()->isVisible());
    m_applicants = { 200, applicants };
    page->refreshButton()->click();
    QVERIFY(AdmissionsDriver::settle(*page));
    QVERIFY(page->errorBanner()->message().isEmpty());
    QVERIFY(page->applicantsTable()->isVisible());
}

// Each row gives the server's answer to an approval and what the dossier must then show. Only a
// 200 turns the pill to Accepted and offers the letter; after a 409 or without a server it stays
// Submitted, and only the last case is marked as waiting.
void TestAdmissionsPage::approvalShowsOnceRecorded_data()
{
    QTest::addColumn<int>("status"); // 0: no server
    QTest::addColumn<QString>("pill");
    QTest::addColumn<bool>("letter");
    QTest::addColumn<bool>("waiting");
    QTest::newRow("recorded") << 200 << u"Accepted"_s << true << false;
    QTest::newRow("refused") << 409 << u"Submitted"_s << false << false;
    QTest::newRow("kept on this computer") << 0 << u"Submitted"_s << false << true;
}

void TestAdmissionsPage::approvalShowsOnceRecorded()
{
    QFETCH(int, status);
    QFETCH(QString, pill);
    QFETCH(bool, letter);
    QFETCH(bool, waiting);
    // The same message goes out with a 200, but only the 409 may bring it up in a box.
    m_decision = { status, R"({"message":"The application of Amaka Obi was already declined."})" };
    const auto page = openApplicants();
    QVERIFY(AdmissionsDriver::openDossier(*page, u"<b>Amaka</b> Obi"_s));
    // Closed only after the dossier is open, so the reads have succeeded and it is the decision
    // alone that finds no server.
    if (status == 0)
        m_server->close();
    page->dossier()->modal()->findChild<QPushButton *>(u"approveAdmission"_s)->click();
    QVERIFY(AdmissionsDriver::decisionDone(*page));
    QCOMPARE(page->dossier()->statusShown(), pill);
    const auto *letterButton = page->dossier()->modal()->findChild<QPushButton *>(u"acceptanceLetter"_s);
    // isVisibleTo asks whether the button would show if the modal were shown, so the answer does
    // not hang on the state of the windows above it.
    QCOMPARE(letterButton->isVisibleTo(page->dossier()->modal()), letter);
    QCOMPARE(!page->dossier()->waitingShown().isEmpty(), waiting);
    const QList<QMessageBox *> boxes = page->findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), status == 409 ? 1 : 0);
    if (status == 409)
        QCOMPARE(boxes.first()->text(), u"The application of Amaka Obi was already declined."_s);
    if (waiting) {
        // Opened again later, the dossier still knows its decision waits.
        page->dossier()->close();
        QVERIFY(AdmissionsDriver::openDossier(*page, u"<b>Amaka</b> Obi"_s));
        QVERIFY(!page->dossier()->waitingShown().isEmpty());
        // With approval disabled, a second one cannot be added while the first is still waiting.
        QVERIFY(!page->dossier()->modal()->findChild<QPushButton *>(u"approveAdmission"_s)->isEnabled());
    }
}

void TestAdmissionsPage::declineKeepsItsReasonAfterARefusal()
{
    m_decision = { 409, R"({"message":"The application was already accepted."})" };
    const auto page = openApplicants();
    QVERIFY(AdmissionsDriver::openDossier(*page, u"<b>Amaka</b> Obi"_s));
    page->dossier()->modal()->findChild<QPushButton *>(u"declineAdmission"_s)->click();
    DeclineDialog *dialog = page->declineDialog();
    QVERIFY(dialog->isOpen());
    auto *reason = dialog->modal()->findChild<QPlainTextEdit *>(u"declineReason"_s);
    // Three spaces are not a reason: the field has text in it, yet saving stays disabled.
    reason->setPlainText(u"   "_s);
    QVERIFY(!dialog->saveButton()->isEnabled());
    reason->setPlainText(u"The class is full."_s);
    dialog->saveButton()->click();
    QVERIFY(AdmissionsDriver::decisionDone(*page));
    QVERIFY(dialog->isOpen());
    QCOMPARE(dialog->error(), u"The application was already accepted."_s);
    QCOMPARE(reason->toPlainText(), u"The class is full."_s);
    QCOMPARE(page->dossier()->statusShown(), u"Submitted"_s);

    // The route reads this member afresh, so the same open dialog can be saved again, with the
    // reason as it was left, and succeed this time.
    m_decision = { 200, R"({"message":"Decision recorded."})" };
    dialog->saveButton()->click();
    QVERIFY(AdmissionsDriver::decisionDone(*page));
    QVERIFY(!dialog->isOpen());
    QCOMPARE(page->dossier()->statusShown(), u"Rejected"_s);
    // Two status changes have reached the server by now, the refused one and this one, so the last
    // is the one to look at.
    const QJsonObject sent
        = QJsonDocument::fromJson(m_server->requestsTo("/admission/a1/status").last().body).object();
    QCOMPARE(sent.value(u"reviewNotes"_s).toString(), u"The class is full."_s);
}

void TestAdmissionsPage::letterIsWithheldWithoutTheSchoolsName()
{
    const auto page = openApplicants();
    // The name column also holds the gender on a second line; rowWith compares only the first
    // line, so the bare name is enough.
    const int row = AdmissionsDriver::rowWith(*page->applicantsTable(), 1, u"Tunde Bakare"_s);
    AdmissionsDriver::rowButton(*page->applicantsTable(), row, u"printLetter"_s)->click();
    QVERIFY(page->letter()->isOpen());
    QVERIFY(!page->letter()->printButton()->isEnabled());
    QVERIFY(page->letter()->letter().isEmpty());
    page->letter()->close();

    // The letter is opened again after the name is set, and has to be made up from the school as
    // it now stands.
    m_stores->school.setSchool({ { u"schoolName"_s, u"Greenfield College"_s } });
    AdmissionsDriver::rowButton(*page->applicantsTable(), row, u"printLetter"_s)->click();
    QVERIFY(page->letter()->printButton()->isEnabled());
    QVERIFY(page->letter()->letter().contains(u"Greenfield College"_s));
    // The letter is held as markup, and the class the applicant asked for stands in it in bold.
    QVERIFY(page->letter()->letter().contains(u"<b>Primary 4</b>"_s));
}

void TestAdmissionsPage::cycleFormChecksBeforeSending()
{
    const auto page = openPage();
    page->newCycleButton()->click();
    NewCycleDialog *dialog = page->cycleDialog();
    QVERIFY(dialog->isOpen());
    ModalDialog *modal = dialog->modal();
    modal->findChild<QLineEdit *>(u"cycleTitle"_s)->setText(u"Mid-Session Admissions"_s);
    modal->findChild<QPlainTextEdit *>(u"cycleDescription"_s)->setPlainText(u"Places in every class"_s);
    // The last character is the letter o, not a zero, so this is no number. The dates set below
    // are wrong too, ending a month before they start, but the fee is the first thing reported.
    modal->findChild<QLineEdit *>(u"cycleFee"_s)->setText(u"15,00o"_s);
    modal->findChild<DateField *>(u"cycleStart"_s)->setDate(QDate(2026, 3, 1));
    modal->findChild<DateField *>(u"cycleEnd"_s)->setDate(QDate(2026, 2, 1));
    dialog->saveButton()->click();
    QVERIFY(dialog->error().contains(u"fee"_s));
    modal->findChild<QLineEdit *>(u"cycleFee"_s)->setText(u"15000"_s);
    dialog->saveButton()->click();
    QVERIFY(dialog->error().contains(u"close before"_s));
    // Both attempts to save were stopped in the form, so the one request on this path is still the
    // read made when the page opened.
    QVERIFY(m_server->requestsTo("/application").size() == 1); // the list read only
}

// The directory's enrolment form opens filled from the application, with the class the parents asked
// for chosen; the officer adds what only the school knows, and the new sign-in details are handed over.
void TestAdmissionsPage::acceptedApplicantIsEnrolledFromTheApplication()
{
    // The reply carries the names, the number and the password that the sign-in details dialog is
    // expected to show further down.
    m_server->route("POST", "/student/create",
                    json(201, R"({"temporaryPassword":"Hx7pQ2mW9tRz","emailSent":false,
                      "student":{"firstName":"Tunde","lastName":"Bakare","registrationNumber":"QHS/2026/0150"}})"));
    const auto page = openApplicants();
    QVERIFY(AdmissionsDriver::openDossier(*page, u"Tunde Bakare"_s));
    auto *enrol = page->dossier()->modal()->findChild<QPushButton *>(u"enrolApplicant"_s);
    QVERIFY(enrol->isVisibleTo(page->dossier()->modal()));
    enrol->click();
    StudentFormDialog *form = page->enrolmentDialog();
    QVERIFY(form->isOpen());
    QVERIFY(!page->dossier()->isOpen());
    // The class chooser is checked below, so the page is given time to finish loading before the
    // fields are read.
    QVERIFY(AdmissionsDriver::settle(*page));
    QCOMPARE(form->field(u"firstName"_s)->text(), u"Tunde"_s);
    QCOMPARE(form->field(u"lastName"_s)->text(), u"Bakare"_s);
    QCOMPARE(form->field(u"guardianName"_s)->text(), u"Mr Kola Bakare"_s);
    QCOMPARE(form->field(u"guardianPhone"_s)->text(), u"08099998888"_s);
    QCOMPARE(form->field(u"relationship"_s)->text(), u"Parent"_s);
    // The application says "Male" while the chooser's data is "male", so the value has to be
    // matched without regard to case.
    QCOMPARE(form->genderChooser()->currentData().toString(), u"male"_s);
    // "Primary 4" in the application is matched to the code of class k1.
    QCOMPARE(form->classChooser()->currentData().toString(), u"k1"_s);
    QVERIFY(form->field(u"registrationNumber"_s)->text().isEmpty());

    form->field(u"registrationNumber"_s)->setText(u"QHS/2026/0150"_s);
    form->field(u"address"_s)->setText(u"12 Awolowo Road"_s);
    form->field(u"city"_s)->setText(u"Ikoyi"_s);
    form->field(u"state"_s)->setText(u"Lagos"_s);
    form->saveButton()->click();
    QVERIFY(QTest::qWaitFor([&page] { return page->signInDetailsDialog()->isOpen(); }, 15000));
    QCOMPARE(page->signInDetailsDialog()->details(),
             (QList<SignInDetails> { { u"Tunde Bakare"_s, u"QHS/2026/0150"_s, u"Hx7pQ2mW9tRz"_s } }));
    QVERIFY(!form->isOpen());
    const QJsonObject sent
        = QJsonDocument::fromJson(m_server->requestsTo("/student/create").first().body).object();
    QCOMPARE(sent.value(u"class"_s).toString(), u"k1"_s);
    // The section is not filled in by this test; it follows from the chosen class, as k1 belongs
    // to sec1.
    QCOMPARE(sent.value(u"section"_s).toString(), u"sec1"_s);
    QCOMPARE(sent.value(u"nextOfKinFullname"_s).toString(), u"Mr Kola Bakare"_s);
    QCOMPARE(sent.value(u"registrationNumber"_s).toString(), u"QHS/2026/0150"_s);

    page->signInDetailsDialog()->doneButton()->click();

    // Without a connection the enrolment waits on this computer, and the page says so.
    m_server->close();
    QVERIFY(AdmissionsDriver::openDossier(*page, u"Tunde Bakare"_s));
    page->dossier()->modal()->findChild<QPushButton *>(u"enrolApplicant"_s)->click();
    QVERIFY(AdmissionsDriver::settle(*page));
    form->field(u"registrationNumber"_s)->setText(u"QHS/2026/0151"_s);
    form->field(u"address"_s)->setText(u"12 Awolowo Road"_s);
    form->field(u"city"_s)->setText(u"Ikoyi"_s);
    form->field(u"state"_s)->setText(u"Lagos"_s);
    form->saveButton()->click();
    // No reply will come, so there are no sign-in details to wait for; the form closing is the
    // sign that the enrolment was taken.
    QVERIFY(QTest::qWaitFor([form] { return !form->isOpen(); }, 15000));
    QVERIFY(page->writeNotice()->text().startsWith(u"Saved on this computer."_s));
    // Exactly one write is waiting: the enrolment made while the server was up is no longer in the
    // queue.
    QCOMPARE(m_stores->queue.mutations().size(), 1);
}

// The class is declared in this source file and not in a header, so the moc output has to be
// included after it for Q_OBJECT to link.
QTEST_MAIN(TestAdmissionsPage)
#include "tst_admissionspage.moc"
