// The staff directory against a scripted server: cards and their actions by the user's role,
// the role filter, the form's checks, sign-in details after a creation and resets that need a connection,
// the spreadsheet import, the export and the profile.
#include "core/schoolstore.h"
#include "kit/cardgrid.h"
#include "kit/confirmdialog.h"
#include "kit/modaldialog.h"
#include "kit/signindetailsdialog.h"
#include "kit/writenotice.h"
#include "people/staff/staffdialog.h"
#include "people/staff/staffimportdialog.h"
#include "people/staff/staffpage.h"
#include "people/staff/staffprofiledialog.h"
#include "spreadsheet/sheetread.h"
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Three members of different rank, so one directory serves the tests of who may act on whom. Ada's
// details are awkward on purpose: markup in her name, a capital in "Teacher", an inactive status,
// a subject but no class.
const QByteArray staff = R"({"staffMembers":[
  {"_id":"d1","firstName":"Grace","surname":"Adeyemi","staffType":"director","status":"active","email":"d@s.ng"},
  {"_id":"p1","firstName":"Musa","surname":"Bello","staffType":"principal","status":"active","email":"p@s.ng"},
  {"_id":"t1","firstName":"<b>Ada</b>","surname":"Obi","staffType":"Teacher","status":"inactive","email":"t@s.ng",
   "subjectAssign":[{"subject":{"subjectName":"Basic Science"}}]}]})";

// Waits until no load is running; false means that 15 seconds were not enough.
bool settle(const StaffPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000);
}

// Finds a card by the full name as its label holds it, markup included, so Ada is "<b>Ada</b>
// Obi". A member who is not on the current page gives null, and the callers use the result
// unchecked: ask only for names that are sure to be shown.
QWidget *cardOf(const StaffPage &page, const QString &name)
{
    for (QWidget *card : page.grid()->cards()) {
        if (card->findChild<QLabel *>(u"staffName"_s)->text() == name)
            return card;
    }
    return nullptr;
}

} // namespace

// Each test gets a fresh folder, scripted server and set of stores from init(), then opens a page
// for a role with openPage(). The server answers with fixed replies, so a test that needs another
// answer must set its route before the request is made. What the page sent is read back from the
// server with requestsTo(), and what the user sees is read from the widgets, found by object name.
class TestStaffPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void actionsFollowTheUsersRank();
    void roleFilterIgnoresCase();
    void formNeedsAnEmail();
    void creationShowsTheTemporaryPassword();
    void resetNeedsAConnection();
    void importSendsOnlyTheRowsItCan();
    void refusedImportNamesEachRow();
    void unreadableSpreadsheetIsRefused();
    void exportHoldsEveryFilteredMember();
    void profileShowsTheMember_data();
    void profileShowsTheMember();

private:
    // The page is returned even when the load timed out; a warning is then the only sign.
    std::unique_ptr<StaffPage> openPage(const QString &role);
    // A workbook written in the test, as a school's office would fill one in.
    QString workbook(const QList<QStringList> &rows);
    // Opens "Bulk Upload" and reads a workbook of staff, some rows of which cannot be sent.
    void readMixedSheet(StaffPage &page);

    // The stores use the server's address and the folder's path, so they are declared last and go
    // first.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
};

// Runs before each test, and before each data row, so no route, cached data or setting carries
// over.
void TestStaffPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_server->route("GET", "/staff", ScriptedResponse { 200, staff });
    // The reply is the same whatever the form sends. It names Bola Ade, so the tests that create a
    // member fill in that name to match.
    m_server->route("POST", "/staff/create",
                    ScriptedResponse { 201, R"({"message":"Added.","temporaryPassword":"Kp7wXq2mRt9z",
                        "emailSent":false,"staff":{"firstName":"Bola","surname":"Ade","email":"bola@s.ng"}})" });
    // Built last, as it takes the address of the listening server and the path of the folder.
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
}

void TestStaffPage::cleanup()
{
    // In reverse order of creation: the stores go while the server and folder they use still
    // exist.
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// No login takes place: the user is a bare object with an id and a role, which is all these tests
// vary. The id "me" belongs to no member in the fixtures, so the rule against managing oneself
// does not come into play.
std::unique_ptr<StaffPage> TestStaffPage::openPage(const QString &role)
{
    auto page = std::make_unique<StaffPage>(m_stores->api, m_stores->queue, m_stores->school,
                                            QJsonObject { { u"_id"_s, u"me"_s }, { u"staffType"_s, role } });
    page->resize(1300, 900);
    page->show();
    // QVERIFY returns without a value and cannot be used in a function that returns one, hence the
    // warning.
    if (!settle(*page))
        qWarning("the directory did not load");
    return page;
}

void TestStaffPage::actionsFollowTheUsersRank()
{
    const auto officer = openPage(u"admin-officer"_s);
    QCOMPARE(officer->grid()->shownCount(), 3);
    // On a card, an action that is not allowed has no button at all, so the lookup gives null. The
    // positive checks on Ada's card show that the object names are right and the null results mean
    // something.
    QVERIFY(!cardOf(*officer, u"Musa Bello"_s)->findChild<QPushButton *>(u"editStaff"_s));
    QVERIFY(!cardOf(*officer, u"Grace Adeyemi"_s)->findChild<QPushButton *>(u"resetPassword"_s));
    QVERIFY(cardOf(*officer, u"<b>Ada</b> Obi"_s)->findChild<QPushButton *>(u"editStaff"_s));
    // As plain text the tags are shown as typed; as rich text the name would turn bold and lose
    // them.
    QCOMPARE(cardOf(*officer, u"<b>Ada</b> Obi"_s)->findChild<QLabel *>(u"staffName"_s)->textFormat(),
             Qt::PlainText);

    // A second page over the same stores, with the first still open; only the user differs.
    const auto principal = openPage(u"principal"_s);
    QVERIFY(!cardOf(*principal, u"Grace Adeyemi"_s)->findChild<QPushButton *>(u"toggleStatus"_s));
    QVERIFY(cardOf(*principal, u"<b>Ada</b> Obi"_s)->findChild<QPushButton *>(u"toggleStatus"_s));
}

void TestStaffPage::roleFilterIgnoresCase()
{
    const auto page = openPage(u"director"_s);
    // The filter's value is "teacher" while the fixture has "Teacher", so a comparison that minds
    // case would leave no card.
    page->roleFilter()->setCurrentIndex(page->roleFilter()->findData(u"teacher"_s));
    QCOMPARE(page->grid()->shownCount(), 1);
    page->roleFilter()->setCurrentIndex(0);
    // The role choice is dropped first, so the single hit comes from the search. "Basic Science"
    // is found among a member's subjects, again without regard to case.
    page->searchField()->setText(u"basic science"_s);
    QCOMPARE(page->grid()->shownCount(), 1);
}

// All the text fields but the e-mail are filled, so the message can only be about the missing
// address.
void TestStaffPage::formNeedsAnEmail()
{
    const auto page = openPage(u"director"_s);
    page->addButton()->click();
    ModalDialog *modal = page->staffDialog()->modal();
    modal->findChild<QLineEdit *>(u"staffFirstName"_s)->setText(u"Bola"_s);
    modal->findChild<QLineEdit *>(u"staffSurname"_s)->setText(u"Ade"_s);
    modal->findChild<QLineEdit *>(u"staffNumber"_s)->setText(u"STF/040"_s);
    modal->findChild<QLineEdit *>(u"staffPhone"_s)->setText(u"08031234567"_s);
    page->staffDialog()->saveButton()->click();
    QVERIFY(page->staffDialog()->error().contains(u"e-mail"_s));
    QVERIFY(m_server->requestsTo("/staff/create").isEmpty());
}

// Follows a creation from the form to the hand-over dialog. The form's role is left as it opens,
// which the last check relies on.
void TestStaffPage::creationShowsTheTemporaryPassword()
{
    const auto page = openPage(u"director"_s);
    page->addButton()->click();
    ModalDialog *modal = page->staffDialog()->modal();
    modal->findChild<QLineEdit *>(u"staffFirstName"_s)->setText(u"Bola"_s);
    modal->findChild<QLineEdit *>(u"staffSurname"_s)->setText(u"Ade"_s);
    modal->findChild<QLineEdit *>(u"staffNumber"_s)->setText(u"STF/040"_s);
    modal->findChild<QLineEdit *>(u"staffEmail"_s)->setText(u"bola@s.ng"_s);
    modal->findChild<QLineEdit *>(u"staffPhone"_s)->setText(u"08031234567"_s);
    page->staffDialog()->saveButton()->click();
    // The dialog opens when the server's reply has arrived, so it is waited for; by then the
    // request can be read back too.
    SignInDetailsDialog *handOver = page->signInDetailsDialog();
    QVERIFY(QTest::qWaitFor([handOver] { return handOver->isOpen(); }, 15000));
    // The password is found nowhere but in the scripted reply, so its presence here proves that
    // the reply was read.
    QCOMPARE(handOver->details(),
             (QList<SignInDetails> { { u"Bola Ade"_s, u"bola@s.ng"_s, u"Kp7wXq2mRt9z"_s } }));
    QCOMPARE(handOver->table()->horizontalHeaderItem(1)->text(), u"Email / staff ID"_s);
    const QJsonObject sent
        = QJsonDocument::fromJson(m_server->requestsTo("/staff/create").first().body).object();
    QCOMPARE(sent.value(u"email"_s).toString(), u"bola@s.ng"_s);
    // No role was picked, so this is the form's default, in the lower-case form the server is
    // sent.
    QCOMPARE(sent.value(u"staffType"_s).toString(), u"teacher"_s);
}

// Offline mode is switched on after the page has loaded, so the cards and their buttons are there
// to be clicked.
void TestStaffPage::resetNeedsAConnection()
{
    const auto page = openPage(u"director"_s);
    m_stores->school.setOfflineMode(true);
    cardOf(*page, u"<b>Ada</b> Obi"_s)->findChild<QPushButton *>(u"resetPassword"_s)->click();
    QVERIFY(!page->resetDialog()->isOpen());
    // The message box is found as a child of the page. It must not run an event loop of its own,
    // or click() above would not return and the test would hang.
    const QList<QMessageBox *> boxes = page->findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->text(), u"Resetting a password needs an internet connection."_s);
}

// The first row given is the header. The file name is fixed, so a second call in the same test
// would replace the first workbook.
QString TestStaffPage::workbook(const QList<QStringList> &rows)
{
    const QString path = m_folder->filePath(u"staff.xlsx"_s);
    const std::optional<QString> problem = Spreadsheet::writeWorkbook(path, u"Staff"_s, rows);
    if (problem)
        qWarning("the fixture workbook was not written: %s", qPrintable(*problem));
    return path;
}

// Four staff below the header, in sheet rows 2 to 5. Row 3 has no phone and row 4 has a role that
// does not exist, so both are left out; row 5 has no role and counts as a teacher. Two rows remain
// to be sent, Bola and Ife, and the tests below rest on that number.
void TestStaffPage::readMixedSheet(StaffPage &page)
{
    const QString path = workbook({
        { u"Full Name"_s, u"Staff ID"_s, u"Email"_s, u"Phone"_s, u"Gender"_s, u"Role"_s },
        { u"Bola Ade Johnson"_s, u"007"_s, u"bola@s.ng"_s, u"08031234567"_s, u"female"_s, u"Head Master"_s },
        { u"Nkem Phoneless"_s, u"STF/2"_s, u"nkem@s.ng"_s, {}, u"Male"_s, u"teacher"_s },
        { u"Sam Uche"_s, u"STF/3"_s, u"sam@s.ng"_s, u"0803"_s, u"Male"_s, u"Wizard"_s },
        { u"Ife Eze"_s, u"STF/4"_s, u"ife@s.ng"_s, u"08090000000"_s, u"Male"_s, {} },
    });
    page.importButton()->click();
    QVERIFY(page.importDialog()->isOpen());
    // Handed over directly, so no file chooser has to be driven.
    page.importDialog()->readFile(path);
}

void TestStaffPage::importSendsOnlyTheRowsItCan()
{
    // The reply lists the two members that can be sent; the dialog's count of sign-in details
    // comes from its credentials.
    m_server->route("POST", "/staff/bulk-create", ScriptedResponse { 201, R"({"createdCount":2,"credentials":[
                        {"name":"Bola Ade Johnson","email":"bola@s.ng","temporaryPassword":"Tq4mZp8wLr2x"},
                        {"name":"Ife Eze","email":"ife@s.ng","temporaryPassword":"Hs6vNc3bKy9e"}]})" });
    const auto page = openPage(u"director"_s);
    readMixedSheet(*page);
    StaffImportDialog *dialog = page->importDialog();
    QCOMPARE(dialog->saveButton()->text(), u"Import 2 Staff"_s);
    QCOMPARE(dialog->preview()->rowCount(), 2);
    // The preview shows the role in words, "head master", while the request further down carries
    // "head-master".
    QCOMPARE(dialog->preview()->item(0, 2)->text(), u"head master"_s);
    const QString skipped = dialog->skippedList()->text();
    // Rows are numbered as in the spreadsheet, with the header as row 1, so the user can find
    // them: Nkem is row 3 and Sam row 4.
    QVERIFY2(skipped.contains(u"Row 3: no phone number"_s), qPrintable(skipped));
    QVERIFY2(skipped.contains(u"Row 4: “Wizard” is not a staff role"_s), qPrintable(skipped));

    dialog->saveButton()->click();
    QVERIFY(QTest::qWaitFor([&page] { return page->signInDetailsDialog()->isOpen(); }, 15000));
    QVERIFY(!dialog->isOpen());
    QCOMPARE(page->writeNotice()->text(), u"2 staff imported."_s);
    QCOMPARE(page->signInDetailsDialog()->details().size(), 2);
    // The body as it was sent: the array holds the usable rows alone, so index 1 is Ife from sheet
    // row 5.
    const QJsonArray sent = QJsonDocument::fromJson(m_server->requestsTo("/staff/bulk-create").first().body)
                                .object()
                                .value(u"staffArray"_s)
                                .toArray();
    QCOMPARE(sent.size(), 2);
    // Kept as text; read as a number, "007" would become 7 and the phone below would lose its
    // leading zero.
    QCOMPARE(sent.at(0)[u"staffId"_s].toString(), u"007"_s);
    QCOMPARE(sent.at(0)[u"phoneNumber"_s].toString(), u"08031234567"_s);
    // The full name is split after its first word: "Bola Ade Johnson" gives "Bola" and the surname
    // "Ade Johnson".
    QCOMPARE(sent.at(0)[u"surname"_s].toString(), u"Ade Johnson"_s);
    QCOMPARE(sent.at(0)[u"staffType"_s].toString(), u"head-master"_s);
    // Typed as "female" in the sheet and brought to the server's spelling.
    QCOMPARE(sent.at(0)[u"gender"_s].toString(), u"Female"_s);
    // Ife's role cell is empty, which makes her a teacher.
    QCOMPARE(sent.at(1)[u"staffType"_s].toString(), u"teacher"_s);
}

// The server refuses the import as a whole with a message and a list of errors. The dialog must
// show both and keep its rows, so the user can try again without reading the file a second time.
void TestStaffPage::refusedImportNamesEachRow()
{
    m_server->route("POST", "/staff/bulk-create",
                    ScriptedResponse { 403, R"({"message":"2 rows were refused; nobody was imported.",
                        "errors":["Row 1: Only a director manages heads.","Row 2: ife@s.ng is already in use."]})" });
    const auto page = openPage(u"principal"_s);
    readMixedSheet(*page);
    StaffImportDialog *dialog = page->importDialog();
    dialog->saveButton()->click();
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->error().isEmpty(); }, 15000));
    QCOMPARE(dialog->error(), u"2 rows were refused; nobody was imported."_s);
    // The server's texts are shown word for word, one to a line, with a bullet before each.
    QCOMPARE(dialog->refusalList()->text(),
             u"• Row 1: Only a director manages heads.\n• Row 2: ife@s.ng is already in use."_s);
    QVERIFY(dialog->isOpen());
    // Still the two usable rows, and the button offers them again.
    QCOMPARE(dialog->rows().size(), 2);
    QCOMPARE(dialog->saveButton()->text(), u"Import 2 Staff"_s);
    QVERIFY(!page->signInDetailsDialog()->isOpen());
}

void TestStaffPage::unreadableSpreadsheetIsRefused()
{
    // Plain comma-separated text under an .xlsx name: the contents must decide, not the extension.
    const QString path = m_folder->filePath(u"notes.xlsx"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("First Name,Surname\nBola,Ade\n");
    // Closed before it is read, so the buffered text is on disk.
    file.close();
    const auto page = openPage(u"director"_s);
    page->importButton()->click();
    page->importDialog()->readFile(path);
    // Only the start is compared, as further detail may follow it.
    QVERIFY2(page->importDialog()->error().startsWith(u"Invalid spreadsheet format."_s),
             qPrintable(page->importDialog()->error()));
    QVERIFY(page->importDialog()->rows().isEmpty());
    QVERIFY(!page->importDialog()->saveButton()->isEnabled());
}

// The export must cover all members that match the filter, not just the page on screen, and must
// leave out the rest.
void TestStaffPage::exportHoldsEveryFilteredMember()
{
    // More teachers than one page holds, with values a spreadsheet program would otherwise alter.
    QJsonArray members { QJsonObject { { u"_id"_s, u"d1"_s },
                                       { u"firstName"_s, u"Grace"_s },
                                       { u"surname"_s, u"Adeyemi"_s },
                                       { u"staffType"_s, u"director"_s } } };
    // Twelve teachers and one director: more than the nine cards of a page, and one member for the
    // filter to remove.
    for (int number = 1; number <= 12; ++number) {
        // Padding gives ids and phones with leading zeros: number 1 becomes "00001" and "0803000"
        // + "0001", that is "08030000001". The first teacher's name, "=1+1", looks like a formula.
        members.append(QJsonObject {
            { u"_id"_s, u"t%1"_s.arg(number) },
            { u"firstName"_s, number == 1 ? u"=1+1"_s : u"Teacher"_s },
            { u"surname"_s, u"No%1"_s.arg(number) },
            { u"staffId"_s, u"%1"_s.arg(number, 5, 10, QChar(u'0')) },
            { u"phoneNumber"_s, u"0803000%1"_s.arg(number, 4, 10, QChar(u'0')) },
            { u"email"_s, u"t%1@s.ng"_s.arg(number) },
            { u"staffType"_s, u"teacher"_s },
            { u"status"_s, u"active"_s },
            { u"subjectAssign"_s,
              QJsonArray {
                  QJsonObject { { u"subject"_s, QJsonObject { { u"subjectName"_s, u"Mathematics"_s } } } },
                  QJsonObject { { u"subject"_s, QJsonObject { { u"subjectName"_s, u"Physics"_s } } } } } },
            { u"classAssign"_s,
              QJsonArray { QJsonObject {
                  { u"class"_s, QJsonObject { { u"code"_s, u"JSS1"_s }, { u"subclass"_s, u"A"_s } } } } } },
        });
    }
    // Replaces the three members set in init(), and has to come before openPage(), which loads the
    // directory.
    m_server->route(
        "GET", "/staff",
        ScriptedResponse { 200, QJsonDocument(QJsonObject { { u"staffMembers"_s, members } }).toJson() });
    const auto page = openPage(u"director"_s);
    page->roleFilter()->setCurrentIndex(page->roleFilter()->findData(u"teacher"_s));
    // Nine of the twelve teachers are on the first page; the other three must still reach the
    // file.
    QCOMPARE(page->grid()->cards().size(), 9);

    const QString path = m_folder->filePath(u"directory.xlsx"_s);
    const std::optional<QString> problem = page->exportDirectory(path);
    QVERIFY2(!problem, qPrintable(problem.value_or(QString())));
    // Read back with the program's own reader, so the cells are compared as an import would see
    // them.
    const auto read = Spreadsheet::readFirstSheet(path);
    QVERIFY(read);
    const Spreadsheet::SheetRows rows = read.value();
    // The header and twelve teachers; the director is filtered out.
    QCOMPARE(rows.size(), 13);
    QCOMPARE(rows.at(0).cells,
             QStringList({ u"Staff ID"_s, u"Full Name"_s, u"Email"_s, u"Phone"_s, u"Role"_s,
                           u"Assigned Subjects"_s, u"Assigned Classes"_s, u"Status"_s }));
    // The formula-like name comes back as the text "=1+1 No1" and the zeros are kept. Several
    // subjects share a cell, joined by a comma, and a class is its code and subclass with a space
    // between.
    QCOMPARE(rows.at(1).cells,
             QStringList({ u"00001"_s, u"=1+1 No1"_s, u"t1@s.ng"_s, u"08030000001"_s, u"teacher"_s,
                           u"Mathematics, Physics"_s, u"JSS1 A"_s, u"active"_s }));
    // The last teacher, beyond the first page, and in the order the server gave.
    QCOMPARE(rows.at(12).cells.first(), u"00012"_s);
}

// One case of a user who may manage the member and two who may not; the names must match the
// fixture exactly, since cardOf() looks them up.
void TestStaffPage::profileShowsTheMember_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("mayManage");
    QTest::newRow("principal on a teacher") << u"principal"_s << u"<b>Ada</b> Obi"_s << true;
    QTest::newRow("principal on the director") << u"principal"_s << u"Grace Adeyemi"_s << false;
    QTest::newRow("admin officer on a principal") << u"admin-officer"_s << u"Musa Bello"_s << false;
}

void TestStaffPage::profileShowsTheMember()
{
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(bool, mayManage);
    const auto page = openPage(role);
    cardOf(*page, name)->findChild<QPushButton *>(u"viewProfile"_s)->click();
    StaffProfileDialog *profile = page->profileDialog();
    QVERIFY(profile->modal()->isOpen());
    QLabel *shownName = profile->modal()->findChild<QLabel *>(u"profileName"_s);
    QCOMPARE(shownName->text(), name);
    QCOMPARE(shownName->textFormat(), Qt::PlainText);
    // Unlike the cards, the profile keeps its buttons and hides them. isVisible() is true only
    // while the dialog itself is shown, so the check that it is open has to come first.
    QCOMPARE(profile->resetButton()->isVisible(), mayManage);
    QCOMPARE(profile->editButton()->isVisible(), mayManage);
    // The rest is written for Ada, the member of the one row where managing is allowed.
    if (!mayManage)
        return;
    QCOMPARE(profile->modal()->findChild<QLabel *>(u"profileSubjects"_s)->text(), u"Basic Science"_s);
    // The fixture gives her no classes, and the profile says so instead of leaving a blank.
    QCOMPARE(profile->modal()->findChild<QLabel *>(u"profileClasses"_s)->text(), u"N/A"_s);
    QCOMPARE(profile->statusPill()->text(), u"inactive"_s);
    // Editing hands over from one dialog to the other: the profile closes and the form opens on
    // the same member, "t1".
    profile->editButton()->click();
    QVERIFY(!profile->modal()->isOpen());
    QVERIFY(page->staffDialog()->isOpen());
    QCOMPARE(page->staffDialog()->staffId(), u"t1"_s);
}

QTEST_MAIN(TestStaffPage)
#include "tst_staffpage.moc"
