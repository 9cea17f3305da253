// The settings screen against a scripted server: a record that did not load can never be
// saved over, Cancel puts the loaded values back, a portal switch shows what the server
// reports, and the settlement accounts are read and written by the director alone.
#include "core/updaterstore.h"
#include "kit/errorbanner.h"
#include "kit/recordtable.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "workspace/settings/addbankdialog.h"
#include "workspace/settings/bankdetailspane.h"
#include "workspace/settings/examsettingspane.h"
#include "workspace/settings/gradingpane.h"
#include "workspace/settings/profilepane.h"
#include "workspace/settings/schoolinfopane.h"
#include "workspace/settings/settingsmessage.h"
#include "workspace/settings/settingspage.h"
#include "workspace/settings/updatespane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using SettingsRules::Pane;

namespace {

// These two are handed to the page as the signed-in user. The staffType decides whether the page
// has a bank pane and reads the accounts.
const QJsonObject director { { u"staffType"_s, u"director"_s } };
const QJsonObject principal { { u"staffType"_s, u"principal"_s } };

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A body that is not a JSON object gives an empty object, so the comparison that follows fails
// instead of the parsing.
QJsonObject parse(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// Only the CA portal's state varies. The "e1" id comes back in the path of the PATCH request when
// the portal is switched.
QJsonObject examRecord(bool caOpen)
{
    return { { u"_id"_s, u"e1"_s },
             { u"term"_s, QJsonObject { { u"_id"_s, u"t1"_s }, { u"term"_s, u"1st"_s } } },
             { u"session"_s, QJsonObject { { u"_id"_s, u"s1"_s }, { u"session"_s, u"2025/2026"_s } } },
             { u"ca"_s,
               QJsonObject { { u"openDate"_s, u"2026-01-05T08:00:00.000Z"_s },
                             { u"closeDate"_s, u"2026-03-01T17:00:00.000Z"_s },
                             { u"isOpen"_s, caOpen } } },
             { u"exam"_s,
               QJsonObject {
                   { u"openDate"_s, QString() }, { u"closeDate"_s, QString() }, { u"isOpen"_s, false } } } };
}

// Finds the first button with this object name at any depth below the parent, or null when there
// is none. The callers use the result without a check, so the name must exist.
QPushButton *button(QWidget *parent, const QString &name)
{
    return parent->findChild<QPushButton *>(name);
}

} // namespace

// Each test, and each data row, gets a new server, stores and folder from init(), which scripts a
// good reply for every record the page reads. A test then routes again only the path it is about,
// opens a page, works its widgets, and checks both the screen and the requests that the server
// recorded. Pages are local to the tests, so they are gone before cleanup() resets the stores they
// use.
class TestSettingsPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void failedLoadKeepsItsSavesOff_data();
    void failedLoadKeepsItsSavesOff();
    void cancelRestoresAndTheScaleSendsTheSavedValues();
    void portalSwitchShowsTheServersState_data();
    void portalSwitchShowsTheServersState();
    void bankAccountsAreReadForTheDirectorOnly_data();
    void bankAccountsAreReadForTheDirectorOnly();
    void bankDialogSendsTheBanksCodeAndClearsAfterSaving();
    void shortPasswordIsNeverSent();
    void updatesPaneShowsTheRunningVersion();

private:
    std::unique_ptr<SettingsPage> openPage(const QJsonObject &user);
    bool settle(const SettingsPage &page);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<UpdaterStore> m_updater;
};

void TestSettingsPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    // The server must listen before apiBaseUrl() is read for the stores below. If this check
    // fails, Qt Test skips the test function itself.
    QVERIFY(m_server->listen());
    m_server->route("GET", "/staff/me",
                    ScriptedResponse { 200,
                                       json({ { u"staffMember"_s,
                                                QJsonObject { { u"firstName"_s, u"Ada"_s },
                                                              { u"surname"_s, u"Okafor"_s },
                                                              { u"staffType"_s, u"director"_s },
                                                              { u"email"_s, u"ada@school.ng"_s } } } }) });
    m_server->route("GET", "/schools/director/school",
                    ScriptedResponse { 200,
                                       json({ { u"data"_s,
                                                QJsonObject { { u"_id"_s, u"school"_s },
                                                              { u"schoolName"_s, u"Greenfield"_s },
                                                              { u"state"_s, u"kano"_s },
                                                              { u"lga"_s, u"Fagge"_s },
                                                              { u"subscriptionPlanPeriod"_s, u"Session"_s },
                                                              { u"features"_s, QJsonArray {} } } } }) });
    m_server->route("GET", "/exam-settings",
                    ScriptedResponse { 200, json({ { u"data"_s, QJsonArray { examRecord(false) } } }) });
    // A null gradeBands means that no scale is stored. The grading pane still offers six rows to
    // edit, which the cancel test relies on.
    m_server->route("GET", "/school-settings",
                    ScriptedResponse { 200,
                                       json({ { u"data"_s,
                                                QJsonObject { { u"noOfCa"_s, 3 },
                                                              { u"hasBranches"_s, false },
                                                              { u"numberOfBranches"_s, 3 },
                                                              { u"rankingMethod"_s, u"position"_s },
                                                              { u"gradeBands"_s, QJsonValue() } } } }) });
    m_server->route("GET", "/school-bank-details", ScriptedResponse { 200, R"({"data":[]})" });
    m_server->route("POST", "/school-settings", ScriptedResponse { 200, R"({"message":"saved"})" });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_updater = std::make_unique<UpdaterStore>(nullptr, [] { return true; });
}

void TestSettingsPage::cleanup()
{
    // Released in the reverse order of init(): the stores go before the server they call and
    // before the folder whose path they were given.
    m_updater.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// Waits up to 15 seconds for the page's running loads to fall to zero and returns false on a
// timeout. A load that failed counts as finished, which failedLoadKeepsItsSavesOff() depends on.
bool TestSettingsPage::settle(const SettingsPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000);
}

std::unique_ptr<SettingsPage> TestSettingsPage::openPage(const QJsonObject &user)
{
    auto page = std::make_unique<SettingsPage>(m_stores->api, m_stores->school, *m_updater, user, u"1.1.0"_s);
    page->resize(1280, 900);
    page->show();
    // QVERIFY returns without a value and so cannot be used in a function that returns a page. A
    // timeout is only logged here, and the test's own checks must catch it.
    if (!settle(*page))
        qWarning("the records did not load");
    return page;
}

// Qt Test runs the function of the same name without "_data" once for each row. Each row spoils
// exactly one of the three records.
void TestSettingsPage::failedLoadKeepsItsSavesOff_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("settings refused") << QByteArray("/school-settings") << 500;
    // The request succeeds, but the body is an empty array. A reply of the wrong shape must block
    // saving just as a refusal does.
    QTest::newRow("settings not a record") << QByteArray("/school-settings") << 200;
    QTest::newRow("school refused") << QByteArray("/schools/director/school") << 403;
    QTest::newRow("profile refused") << QByteArray("/staff/me") << 500;
}

void TestSettingsPage::failedLoadKeepsItsSavesOff()
{
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    // This must come before openPage(), because the page reads its records as it opens.
    m_server->route("GET", path, ScriptedResponse { status, status == 200 ? "[]" : R"({"message":"Nope"})" });
    const auto page = openPage(director);

    // True only when the banner has a message and all the given buttons are off. It is compared
    // with the expected flag in both directions: in the "profile refused" row it must be true for
    // the profile and false for grading and the school.
    const auto offWithBanner = [](ErrorBanner *banner, std::initializer_list<QPushButton *> saves) {
        if (banner->message().isEmpty())
            return false;
        return std::none_of(saves.begin(), saves.end(), [](QPushButton *save) { return save->isEnabled(); });
    };
    GradingPane *grading = page->gradingPane();
    SchoolInfoPane *school = page->schoolInfoPane();
    ProfilePane *profile = page->profilePane();
    const bool settingsFailed = path == "/school-settings";
    const bool schoolFailed = path == "/schools/director/school";
    const bool profileFailed = path == "/staff/me";
    QCOMPARE(
        offWithBanner(grading->errorBanner(),
                      { grading->editButton(), grading->saveScaleButton(), grading->standardScaleButton() }),
        settingsFailed);
    QCOMPARE(offWithBanner(school->errorBanner(), { school->saveButton(), school->logoButton() }),
             schoolFailed);
    QCOMPARE(offWithBanner(profile->errorBanner(), { profile->pictureButton() }), profileFailed);
    // A school that was not read shows a dash for its plan and a disabled name, so no default can
    // pass for a stored value.
    if (schoolFailed) {
        QVERIFY(!school->nameField()->isEnabled());
        QCOMPARE(school->planLabel()->text(), u"—"_s);
    }
    if (profileFailed)
        QVERIFY(!page->findChild<QLabel *>(u"profileName"_s)->text().contains(u"Ada"_s));
    // Nothing typed or clicked sends a default over the school's record.
    m_server->route("PUT", "/schools/update-by-director", ScriptedResponse { 200, "{}" });
    // click() is ignored by a disabled button and needs no visible pane, so both saves can be
    // tried whichever pane is on show.
    grading->saveScaleButton()->click();
    school->saveButton()->click();
    // The save must go out once when the school was read, which proves that the button works, and
    // not at all when it was not.
    QTRY_COMPARE(m_server->requestsTo("/schools/update-by-director").size(), schoolFailed ? 0 : 1);
    // Loading uses the same path with GET, so only the POST requests are counted as saves.
    const auto saves = [this] {
        const QList<RecordedRequest> requests = m_server->requestsTo("/school-settings");
        return std::count_if(requests.cbegin(), requests.cend(),
                             [](const RecordedRequest &request) { return request.method == "POST"; });
    };
    QTRY_COMPARE(saves(), settingsFailed ? 0 : 1);
    QVERIFY(settle(*page));
    // An expected count of zero passes at the first look above. Counting again once the page has
    // settled also catches a save that came late or was sent twice.
    QCOMPARE(saves(), settingsFailed ? 0 : 1);
}

// Covers the two ways an edit of the general form must be dropped: by Cancel, and by saving the
// scale while the edit is still open.
void TestSettingsPage::cancelRestoresAndTheScaleSendsTheSavedValues()
{
    const auto page = openPage(director);
    page->setPane(Pane::Grading);
    GradingPane *grading = page->gradingPane();
    QCOMPARE(grading->caCountField()->value(), 3);
    QTest::mouseClick(grading->editButton(), Qt::LeftButton);
    QVERIFY(grading->caCountField()->isEnabled());
    grading->caCountField()->setValue(2);
    grading->rankingField()->setCurrentIndex(1);
    QTest::mouseClick(grading->cancelButton(), Qt::LeftButton);
    // 3 and "position" are the values scripted in init(), so Cancel returns to what was loaded,
    // and the form is locked again.
    QCOMPARE(grading->caCountField()->value(), 3);
    QCOMPARE(grading->rankingField()->currentData().toString(), u"position"_s);
    QVERIFY(!grading->caCountField()->isEnabled());

    // An unsaved edit of the general form stays out of the scale's save.
    QTest::mouseClick(grading->editButton(), Qt::LeftButton);
    grading->caCountField()->setValue(2);
    // Grades are trimmed and put in capitals when sent: "a " arrives as "A".
    grading->gradeField(0, 0)->setText(u"a "_s);
    // An emptied minimum score is sent as 0 and does not stop the save.
    grading->gradeField(0, 1)->clear();
    // A row without a grade is left out, so the six rows give five bands.
    grading->gradeField(5, 0)->clear();
    QTest::mouseClick(grading->saveScaleButton(), Qt::LeftButton);
    // The load, then the save.
    QTRY_VERIFY(m_server->requestsTo("/school-settings").count() >= 2);
    // Request 0 is the GET made on opening, so request 1 is the save. It must carry the loaded 3,
    // not the unsaved 2.
    const QJsonObject sent = parse(m_server->requestsTo("/school-settings").at(1).body);
    QCOMPARE(sent.value(u"noOfCa"_s).toInt(), 3);
    const QJsonArray bands = sent.value(u"gradeBands"_s).toArray();
    QCOMPARE(bands.size(), 5);
    QCOMPARE(bands.first()[u"grade"_s].toString(), u"A"_s);
    QCOMPARE(bands.first()[u"minScore"_s].toDouble(), 0.0);
    QCOMPARE(page->message()->text(), u"Grading scale saved"_s);
}

void TestSettingsPage::portalSwitchShowsTheServersState_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("reportedOpen");
    // Here the reply itself carries the record with the portal open. The list scripted in init()
    // still says closed, so the reply must win over it.
    QTest::newRow("reply names the new state") << json({ { u"data"_s, examRecord(true) } }) << true;
    // The reply says nothing: the list read afterwards does, and here another officer's
    // change left the portal closed.
    QTest::newRow("reply without the record") << QByteArray("{}") << false;
}

void TestSettingsPage::portalSwitchShowsTheServersState()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, reportedOpen);
    const auto page = openPage(director);
    m_server->route("PATCH", "/exam-settings/e1/ca-portal", ScriptedResponse { 200, reply });
    RecordTable *table = page->examSettingsPane()->table();
    QCOMPARE(table->rowsShown(), 1);
    // The last column of the row holds a widget of its own, and the switch is found inside it by
    // name.
    QPushButton *open = button(table->widgetShown(0, 4), u"switchCa"_s);
    QCOMPARE(open->text(), u"Open CA"_s);
    QTest::mouseClick(open, Qt::LeftButton);
    // The message is empty until the switch has been answered. Waiting for it first makes sure
    // that settle() does not return before the request has run.
    QTRY_VERIFY(!page->message()->text().isEmpty());
    QVERIFY(settle(*page));
    const QList<RecordedRequest> switches = m_server->requestsTo("/exam-settings/e1/ca-portal");
    QCOMPARE(switches.size(), 1);
    // The whole body is compared, so the request names the wanted state and nothing else.
    QCOMPARE(parse(switches.first().body), (QJsonObject { { u"isOpen"_s, true } }));
    // The message follows the reported state, not the requested one. In the second row the click
    // asks for open, the list says closed, and both the message and the button must say closed.
    QCOMPARE(page->message()->text(), SettingsRules::portalMessage(u"CA"_s, reportedOpen));
    // The button is looked up again because the table may have built new row widgets since the
    // click.
    QCOMPARE(button(table->widgetShown(0, 4), u"switchCa"_s)->text(),
             reportedOpen ? u"Close CA"_s : u"Open CA"_s);
}

void TestSettingsPage::bankAccountsAreReadForTheDirectorOnly_data()
{
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<int>("reads");
    QTest::newRow("director") << director << 1;
    // The flag alone is enough: this user is a teacher by staffType and still gets the accounts.
    QTest::newRow("universal director")
        << QJsonObject { { u"staffType"_s, u"teacher"_s }, { u"isUniversalDirector"_s, true } } << 1;
    QTest::newRow("principal") << principal << 0;
    QTest::newRow("exam officer") << QJsonObject { { u"staffType"_s, u"exam-officer"_s } } << 0;
}

void TestSettingsPage::bankAccountsAreReadForTheDirectorOnly()
{
    QFETCH(QJsonObject, user);
    QFETCH(int, reads);
    const auto page = openPage(user);
    // openPage() has waited for the loads, so this count is final. For other staff the pane and
    // its button do not exist at all, rather than being hidden.
    QCOMPARE(m_server->requestsTo("/school-bank-details").size(), reads);
    QCOMPARE(page->bankDetailsPane() != nullptr, reads > 0);
    QCOMPARE(page->paneButton(Pane::BankDetails) != nullptr, reads > 0);
}

void TestSettingsPage::bankDialogSendsTheBanksCodeAndClearsAfterSaving()
{
    // The answer depends on the password in the body, so one route serves both the refusal and the
    // later success.
    m_server->route("POST", "/school-bank-details", [](const RecordedRequest &request) {
        return parse(request.body).value(u"currentPassword"_s) == u"right-password"_s
            ? ScriptedResponse { 201, R"({"message":"Bank details saved."})" }
            : ScriptedResponse { 400, R"({"message":"The current password is not correct."})" };
    });
    const auto page = openPage(director);
    page->setPane(Pane::BankDetails);
    AddBankDialog *dialog = page->bankDetailsPane()->dialog();
    QTest::mouseClick(page->bankDetailsPane()->addButton(), Qt::LeftButton);
    QVERIFY(dialog->isOpen());
    QCOMPARE(dialog->bankField()->currentText(), u"First Bank of Nigeria"_s);
    dialog->bankField()->setCurrentIndex(dialog->bankField()->findText(u"Zenith Bank"_s));
    // Typed key by key so that the field can refuse the letter as it comes: eleven keys leave ten
    // digits.
    QTest::keyClicks(dialog->numberField(), u"01234x56789"_s);
    QCOMPARE(dialog->numberField()->text(), u"0123456789"_s);
    QTest::keyClicks(dialog->nameField(), u"Greenfield Fees"_s);
    QTest::keyClicks(dialog->passwordField(), u"wrong-password"_s);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // A refusal is shown in the dialog and keeps what was typed, so only the password has to be
    // entered again.
    QTRY_COMPARE(dialog->error(), u"The current password is not correct."_s);
    QCOMPARE(dialog->numberField()->text(), u"0123456789"_s);

    dialog->passwordField()->setText(u"right-password"_s);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog->isOpen());
    // Request 0 is the load on opening, 1 the refused save and 2 the accepted one. The accounts
    // are then read again, which makes the four counted below.
    const QJsonObject sent = parse(m_server->requestsTo("/school-bank-details").at(2).body);
    QCOMPARE(sent.value(u"bankName"_s).toString(), u"Zenith Bank"_s);
    // The code follows from the chosen bank, as the test never enters it. It is sent as text,
    // which keeps the leading zero.
    QCOMPARE(sent.value(u"bankCode"_s).toString(), u"057"_s);
    QCOMPARE(page->message()->text(), u"Bank details saved successfully"_s);
    QVERIFY(settle(*page));
    QCOMPARE(m_server->requestsTo("/school-bank-details").size(), 4);

    // The same dialog is opened again, so the number and the password must not survive from the
    // last account.
    QTest::mouseClick(page->bankDetailsPane()->addButton(), Qt::LeftButton);
    QVERIFY(dialog->numberField()->text().isEmpty());
    QVERIFY(dialog->passwordField()->text().isEmpty());
    QCOMPARE(dialog->bankField()->currentText(), u"First Bank of Nigeria"_s);
}

void TestSettingsPage::shortPasswordIsNeverSent()
{
    // The server would accept any password here, so a refusal can only come from the page itself.
    m_server->route("PUT", "/staff/update-password", ScriptedResponse { 200, "{}" });
    const auto page = openPage(principal);
    ProfilePane *profile = page->profilePane();
    QTest::keyClicks(profile->currentPasswordField(), u"old-password"_s);
    QTest::keyClicks(profile->newPasswordField(), u"1234567"_s);
    QTest::keyClicks(profile->confirmPasswordField(), u"1234567"_s);
    QTest::mouseClick(profile->passwordButton(), Qt::LeftButton);
    // Compared without waiting, because the length is checked during the click, before any
    // request.
    QCOMPARE(page->message()->text(), u"New password must be at least 8 characters"_s);
    // Gives a request that should not exist time to arrive before the empty list is checked.
    QTest::qWait(50);
    QVERIFY(m_server->requestsTo("/staff/update-password").isEmpty());

    // Seven characters were refused and eight are exactly enough, which tests the limit from both
    // sides.
    profile->newPasswordField()->setText(u"12345678"_s);
    profile->confirmPasswordField()->setText(u"12345678"_s);
    // Return in the last field must submit the form just as the button does.
    QTest::keyClick(profile->confirmPasswordField(), Qt::Key_Return);
    QTRY_COMPARE(page->message()->text(), u"Password updated successfully"_s);
    QVERIFY(profile->currentPasswordField()->text().isEmpty());
}

void TestSettingsPage::updatesPaneShowsTheRunningVersion()
{
    const auto page = openPage(principal);
    // The pane must be on show, or the button below would count as hidden whatever its own state.
    page->setPane(Pane::Updates);
    // The version given to the page in openPage() is shown with a "v" in front. No check for
    // updates has run, so there is no action to offer.
    QCOMPARE(page->updatesPane()->versionLabel()->text(), u"v1.1.0"_s);
    QCOMPARE(page->updatesPane()->pill()->text(), u"Not checked yet"_s);
    QVERIFY(!page->updatesPane()->actionButton()->isVisible());
}

QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
