// The settings screen end to end: the real client stores against the reference server.
#include "core/picturedownload.h"
#include "core/updaterstore.h"
#include "kit/errorbanner.h"
#include "kit/picturepreview.h"
#include "kit/recordtable.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"
#include "workspace/settings/gradingpane.h"
#include "workspace/settings/profilepane.h"
#include "workspace/settings/schoolinfopane.h"
#include "workspace/settings/settingsmessage.h"
#include "workspace/settings/settingspage.h"

#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using SettingsRules::Pane;

// One server, one proxy and one signed-in client serve all the tests, while each test opens its
// own page. The page's requests pass through the proxy, which can lose replies. The checks read
// through m_server instead, so they show what the server holds and not what the client believes.
class TestSettingsEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void cancelledEditNeverReachesTheServer();
    void unreadSettingsCannotBeSavedOver();
    void wrongCurrentPasswordKeepsTheUserSignedIn();
    void newPictureAndLogoAreSentAndShown();

private:
    void openPage();
    QJsonObject serverSettings();

    DemoServer m_server;
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_client;
    UpdaterStore m_updater { nullptr, [] { return true; } };
    // Declared last and so destroyed first: the page is built on m_client's stores and on
    // m_updater.
    std::unique_ptr<SettingsPage> m_page;
};

void TestSettingsEndToEnd::initTestCase()
{
    // The order matters: the server must run before its port is known, and the proxy must listen
    // before its address is given to the client. The upstream port is set before the login, which
    // is the first request to need it.
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.path());
    auto signingIn = m_client->auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword());
    QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
}

void TestSettingsEndToEnd::cleanupTestCase()
{
    // The client goes before the server, so its stores do not outlive what they talk to.
    m_client.reset();
    m_server.terminate();
}

void TestSettingsEndToEnd::cleanup()
{
    // This runs after a failed test too. A failed check leaves its test at once, so the proxy
    // could otherwise go on losing replies in the next one.
    m_page.reset();
    m_proxy.loseRepliesTo({});
}

void TestSettingsEndToEnd::openPage()
{
    // The new page is built before the assignment destroys an old one, so a second call within a
    // test has both alive for a moment.
    m_page = std::make_unique<SettingsPage>(m_client->api, m_client->school, m_updater,
                                            m_client->auth.user().value_or(QJsonObject()), u"1.1.0"_s);
    m_page->resize(1280, 900);
    m_page->show();
    // A timeout marks the test as failed but returns only from this helper, not from the test that
    // called it.
    QVERIFY(QTest::qWaitFor([this] { return m_page->loadsRunning() == 0; }, 15000));
}

QJsonObject TestSettingsEndToEnd::serverSettings()
{
    return m_server.api()
        .get(u"/school-settings"_s, m_server.tokenFor(u"principal"_s))
        .at(u"data"_s)
        .toObject();
}

// The number of CAs and the grade bands are parts of the same server record, so saving the scale
// is the step that could carry a cancelled number along.
void TestSettingsEndToEnd::cancelledEditNeverReachesTheServer()
{
    openPage();
    m_page->setPane(Pane::Grading);
    GradingPane *grading = m_page->gradingPane();
    const int stored = serverSettings().value(u"noOfCa"_s).toInt();
    QCOMPARE(grading->caCountField()->value(), stored);
    QTest::mouseClick(grading->editButton(), Qt::LeftButton);
    // Picks a number that differs from the stored one: 3 becomes 2, anything else becomes 3.
    grading->caCountField()->setValue(stored == 3 ? 2 : 3);
    QTest::mouseClick(grading->cancelButton(), Qt::LeftButton);
    // Row 0, column 2 is the remark of the first band, read back below from gradeBands.
    grading->gradeField(0, 2)->setText(u"Outstanding"_s);
    QTest::mouseClick(grading->saveScaleButton(), Qt::LeftButton);
    QTRY_COMPARE(m_page->message()->text(), u"Grading scale saved"_s);
    const QJsonObject after = serverSettings();
    QCOMPARE(after.value(u"noOfCa"_s).toInt(), stored);
    QCOMPARE(after.value(u"gradeBands"_s).toArray().first()[u"remark"_s].toString(), u"Outstanding"_s);
    QTRY_COMPARE(m_client->school.schoolSettings().value_or(QJsonObject())[u"gradeBands"_s].toArray().size(),
                 6);
}

void TestSettingsEndToEnd::unreadSettingsCannotBeSavedOver()
{
    // Both records are kept whole and compared whole at the end, so a change to any field is
    // noticed.
    const QJsonObject before = serverSettings();
    const QJsonObject schoolBefore = m_server.api()
                                         .get(u"/schools/director/school"_s, m_server.tokenFor(u"director"_s))
                                         .at(u"data"_s)
                                         .toObject();
    // Cached records could stand in for the lost replies and let the page load after all, so the
    // cache is emptied before the page opens.
    QuilloryTest::waitFor(m_client->cache.clear());
    // The reads of the settings and of the school reach the server, but their replies are lost.
    m_proxy.loseRepliesTo("GET /api/v1/school");
    openPage();
    GradingPane *grading = m_page->gradingPane();
    SchoolInfoPane *school = m_page->schoolInfoPane();
    QVERIFY(!grading->errorBanner()->message().isEmpty());
    QVERIFY(!school->errorBanner()->message().isEmpty());
    // Replies flow again before the clicks, so a save that was wrongly sent would meet no
    // obstacle.
    m_proxy.loseRepliesTo({});
    // click() does nothing on a disabled button, and it also works in a pane that is not on show.
    grading->saveScaleButton()->click();
    grading->standardScaleButton()->click();
    school->saveButton()->click();
    // There is no event to wait for when nothing should be sent, so a fixed pause gives a stray
    // request time to arrive before the records are compared.
    QTest::qWait(300);
    QCOMPARE(serverSettings(), before);
    QCOMPARE(m_server.api()
                 .get(u"/schools/director/school"_s, m_server.tokenFor(u"director"_s))
                 .at(u"data"_s)
                 .toObject(),
             schoolBefore);
}

void TestSettingsEndToEnd::wrongCurrentPasswordKeepsTheUserSignedIn()
{
    openPage();
    ProfilePane *profile = m_page->profilePane();
    QTest::keyClicks(profile->currentPasswordField(), u"not-my-password"_s);
    QTest::keyClicks(profile->newPasswordField(), u"a-fresh-password-1"_s);
    QTest::keyClicks(profile->confirmPasswordField(), u"a-fresh-password-1"_s);
    QTest::mouseClick(profile->passwordButton(), Qt::LeftButton);
    QTRY_COMPARE(m_page->message()->text(), u"The current password is not correct."_s);
    // A refused password must not be taken for an expired session: the client stays signed in, and
    // its next request must succeed.
    QVERIFY(m_client->auth.isAuthenticated());
    auto reading = m_client->api.get(u"/staff/me"_s);
    QVERIFY(QuilloryTest::waitFor(std::move(reading)).ok());
    // A fresh sign-in at the server must also work, apart from the session that the client already
    // holds.
    QVERIFY(!m_server.signIn(m_server.emailFor(u"director"_s)).isEmpty());
}

void TestSettingsEndToEnd::newPictureAndLogoAreSentAndShown()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = m_folder.filePath(u"crest.png"_s);
    QVERIFY(picture.save(path));
    openPage();
    ProfilePane *profile = m_page->profilePane();
    QVERIFY(!profile->avatar()->showsPicture());
    // The upload is awaited, so the message can be compared at once. The picture itself may appear
    // later and is therefore polled for.
    QuilloryTest::waitFor(profile->changePicture(path));
    QCOMPARE(m_page->message()->text(), u"Profile picture updated successfully"_s);
    QTRY_VERIFY(profile->avatar()->showsPicture());
    const QString image = m_server.api()
                              .get(u"/staff/me"_s, m_server.tokenFor(u"director"_s))
                              .at(u"staffMember"_s)[u"image"_s]
                              .toString();
    // The stored address must pass the client's own test for pictures it may load, measured
    // against its base URL.
    QVERIFY2(PictureDownload::mayLoad(image, m_client->api.baseUrl()), qPrintable(image));

    // A widget in a hidden pane never counts as visible, so the pane must be on show for the
    // isVisible() checks to mean anything.
    m_page->setPane(Pane::SchoolInfo);
    SchoolInfoPane *school = m_page->schoolInfoPane();
    // The send button shows only while a chosen file waits: hidden now, visible after the choice,
    // hidden again once the logo is sent.
    QVERIFY(!school->logoButton()->isVisible());
    school->chooseLogoFile(path);
    QVERIFY(school->logoButton()->isVisible());
    QTest::mouseClick(school->logoButton(), Qt::LeftButton);
    QTRY_COMPARE(m_page->message()->text(), u"School logo updated successfully"_s);
    QTRY_VERIFY(school->logoPreview()->showsPicture());
    QVERIFY2(!school->logoButton()->isVisible(), "the sent file is forgotten");
    const QString logo = m_server.api()
                             .get(u"/schools/director/school"_s, m_server.tokenFor(u"director"_s))
                             .at(u"data"_s)[u"logo"_s]
                             .toString();
    QVERIFY2(PictureDownload::mayLoad(logo, m_client->api.baseUrl()), qPrintable(logo));

    // Opened again, both come back from the server.
    openPage();
    QTRY_VERIFY(m_page->profilePane()->avatar()->showsPicture());
    QTRY_VERIFY(m_page->schoolInfoPane()->logoPreview()->showsPicture());
}

QTEST_MAIN(TestSettingsEndToEnd)
#include "tst_settingsendtoend.moc"
