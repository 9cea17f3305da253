/*
 * Follows the update dialog over the root view through an offered release, a running download and
 * a failed check. init() chains the parts: an UpdateService reads a manifest from the scripted
 * server, an UpdaterStore keeps the status and the wish to have the dialog open, and the
 * UpdateDialog shows that state over the RootView. The root has to leave its loading gate before
 * the dialog may appear, so the tests set the cache ready and restore the session themselves. A
 * route has to be set before the check that asks for it.
 */
#include "core/updaterstore.h"
#include "core/views/rootview.h"
#include "core/views/updatedialog.h"
#include "kit/modaldialog.h"
#include "kit/theme.h"
#include "shell/updateservice.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Hidden buttons are skipped, so the list is what a user could see in the dialog's present state.
QStringList visibleButtons(ModalDialog *dialog)
{
    QStringList texts;
    for (const QPushButton *button : dialog->panel()->findChildren<QPushButton *>()) {
        if (button->isVisible())
            texts.append(button->text());
    }
    return texts;
}

// Compares the whole text, changing parts such as "Installing... 0%" included, and gives null when
// no button has it.
QPushButton *button(ModalDialog *dialog, const QString &text)
{
    for (QPushButton *candidate : dialog->panel()->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// The whole label must match. A hidden label does not count, so text belonging to another state of
// the dialog cannot satisfy a test.
bool showsText(ModalDialog *dialog, const QString &text)
{
    for (const QLabel *label : dialog->panel()->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == text)
            return true;
    }
    return false;
}

} // namespace

class TestUpdateDialog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void neverOverTheLoadingGate();
    void offeredReleaseAndLater();
    void downloadCannotBeClosed();
    void failedCheckOffersRetry();

private:
    void serveRelease(bool answerPackage);
    void saveShot(const QString &name);

    ScriptedHttpServer m_server;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<UpdateService> m_service;
    std::unique_ptr<UpdaterStore> m_updater;
    std::unique_ptr<RootView> m_root;
    UpdateDialog *m_dialog = nullptr;
};

void TestUpdateDialog::initTestCase()
{
    // The server lives for the whole class and keeps its routes, so each test sets its own answer
    // for /latest.json.
    QVERIFY(m_server.listen());
    QVERIFY(m_folder.isValid());
    Theme::apply(*qApp);
}

void TestUpdateDialog::init()
{
    m_stores = std::make_unique<CoreStores>(m_server.apiBaseUrl(), m_folder.path());
    UpdateBackendSettings settings;
    settings.endpoint = QUrl(m_server.apiBaseUrl().toString() + QStringLiteral("/latest.json"));
    settings.currentVersion = QStringLiteral("1.1.0");
    // Has to be the same as the key under "platforms" in serveRelease(), as that is where the
    // release's entry is found.
    settings.platform = QStringLiteral("linux-x86_64");
    // A key is configured, so a download gets as far as the network.
    settings.publicKey = "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3";
    m_service = std::make_unique<UpdateService>(settings);
    m_updater = std::make_unique<UpdaterStore>(m_service.get(), [] { return true; });
    // No test here gets past the sign-in, so null is passed in place of a function that creates a
    // widget.
    m_root = std::make_unique<RootView>(m_stores->auth, m_stores->queue, m_stores->network, nullptr);
    m_root->resize(1100, 760);
    m_dialog = new UpdateDialog(*m_updater, *m_root);
    m_root->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
}

void TestUpdateDialog::cleanup()
{
    // Taken down in the reverse of the order in init(): the root was built on the stores, and the
    // updater holds a plain pointer to the service.
    m_root.reset();
    m_updater.reset();
    m_service.reset();
    m_stores.reset();
}

// Sets up version 1.2.0, newer than the 1.1.0 in init(). With answerPackage false the request for
// the package is left open, which keeps a download running for as long as the test needs.
void TestUpdateDialog::serveRelease(bool answerPackage)
{
    const QJsonObject entry { { QStringLiteral("url"),
                                QString(m_server.apiBaseUrl().toString()
                                        + QStringLiteral("/release.tar.gz")) },
                              { QStringLiteral("signature"), QStringLiteral("unused") } };
    const QJsonObject manifest {
        { QStringLiteral("version"), QStringLiteral("1.2.0") },
        { QStringLiteral("notes"), QStringLiteral("• Faster score sheets\n• Receipts print in colour") },
        { QStringLiteral("pub_date"), QStringLiteral("2025-03-01") },
        { QStringLiteral("platforms"), QJsonObject { { QStringLiteral("linux-x86_64"), entry } } }
    };
    m_server.route("GET", "/latest.json", ScriptedResponse { 200, QJsonDocument(manifest).toJson() });
    ScriptedResponse package { 200, QByteArray(64 * 1024, 'x'), "application/gzip" };
    package.neverAnswer = !answerPackage;
    m_server.route("GET", "/release.tar.gz", package);
}

void TestUpdateDialog::saveShot(const QString &name)
{
    const QString folder = qEnvironmentVariable("QUILLORY_SHOTS");
    if (!folder.isEmpty())
        QVERIFY(m_root->grab().save(QDir(folder).filePath(name)));
}

void TestUpdateDialog::neverOverTheLoadingGate()
{
    serveRelease(true);
    QVERIFY(QuilloryTest::waitFor(m_updater->checkForUpdates(false)));
    // The store wants the dialog open, but the root is still at the gate. The two are checked
    // apart because the dialog has to wait for both.
    QVERIFY(m_updater->isModalOpen());
    QCOMPARE(m_root->screen(), RootView::Screen::LoadingGate);
    QVERIFY(!m_dialog->isShown());

    m_root->setCacheReady(true);
    QuilloryTest::waitFor(m_stores->auth.initAuth());
    QCOMPARE(m_root->screen(), RootView::Screen::SignIn);
    // The dialog appears without a second check: the open wish from before was kept, and leaving
    // the gate is enough.
    QVERIFY(m_dialog->isShown());
}

void TestUpdateDialog::offeredReleaseAndLater()
{
    // Past the gate first, or the dialog would be held back as in the test above.
    m_root->setCacheReady(true);
    QuilloryTest::waitFor(m_stores->auth.initAuth());
    serveRelease(true);
    QVERIFY(QuilloryTest::waitFor(m_updater->checkForUpdates(false)));
    ModalDialog *dialog = m_dialog->dialog();
    QTRY_VERIFY(m_dialog->isShown());
    QVERIFY(showsText(dialog, QStringLiteral("New Update Available")));
    QVERIFY(showsText(dialog, QStringLiteral("Quillory Desktop v1.2.0 • Released 2025-03-01")));
    QVERIFY(showsText(dialog, QStringLiteral("What's New in this Release:")));
    QVERIFY(showsText(dialog, QStringLiteral("Seamless Upgrade")));
    // The notes must keep their line break from the manifest.
    QCOMPARE(dialog->panel()->findChild<QPlainTextEdit *>(QStringLiteral("releaseNotes"))->toPlainText(),
             QStringLiteral("• Faster score sheets\n• Receipts print in colour"));
    QCOMPARE(visibleButtons(dialog), QStringList({ QStringLiteral("Later"), QStringLiteral("Update Now") }));
    saveShot(QStringLiteral("update-available.png"));

    QTest::mouseClick(button(dialog, QStringLiteral("Later")), Qt::LeftButton);
    QVERIFY(!m_updater->isModalOpen());
    QVERIFY(!m_dialog->isShown());
    // "Later" only closes the dialog. The release stays on offer and can still be installed.
    QCOMPARE(m_updater->status(), UpdaterStore::Status::Available);
}

void TestUpdateDialog::downloadCannotBeClosed()
{
    m_root->setCacheReady(true);
    QuilloryTest::waitFor(m_stores->auth.initAuth());
    serveRelease(false);
    QVERIFY(QuilloryTest::waitFor(m_updater->checkForUpdates(true)));
    // A silent check finds the release without showing anything, so the dialog seen below must
    // come from startUpdate().
    QVERIFY(!m_dialog->isShown());

    // The package never arrives, so the download stays running.
    auto updating = m_updater->startUpdate();
    // Downloading is already set when startUpdate() returns. The task is kept but not awaited,
    // since without an answer for the package it would not finish.
    QCOMPARE(m_updater->status(), UpdaterStore::Status::Downloading);
    ModalDialog *dialog = m_dialog->dialog();
    QTRY_VERIFY(m_dialog->isShown());
    QVERIFY(showsText(dialog, QStringLiteral("Downloading Quillory Update...")));
    // No byte of the package has arrived, so both the share and the amount stand at zero.
    QVERIFY(showsText(dialog, QStringLiteral("Progress: 0%")));
    QVERIFY(showsText(dialog, QStringLiteral("0 B")));
    QCOMPARE(visibleButtons(dialog), QStringList({ QStringLiteral("Installing... 0%") }));
    // During a download the single button serves as a progress display and cannot be pressed.
    QVERIFY(!button(dialog, QStringLiteral("Installing... 0%"))->isEnabled());
    QVERIFY(!dialog->panel()->findChild<QToolButton *>(QStringLiteral("dialogClose"))->isVisible());
    saveShot(QStringLiteral("update-downloading.png"));

    // Escape and a click near the corner of the dialog are tried as ways to close it, besides the
    // hidden close button. Both the store's flag and the dialog itself must withstand them.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(m_updater->isModalOpen());
    QVERIFY(m_dialog->isShown());
}

void TestUpdateDialog::failedCheckOffersRetry()
{
    m_root->setCacheReady(true);
    QuilloryTest::waitFor(m_stores->auth.initAuth());
    m_server.route("GET", "/latest.json", ScriptedResponse { 500, "{}" });
    // Opened before the check, so that the dialog is there to show how it fails.
    m_updater->setModalOpen(true);
    QVERIFY(!QuilloryTest::waitFor(m_updater->checkForUpdates(false)));
    ModalDialog *dialog = m_dialog->dialog();
    QTRY_VERIFY(m_dialog->isShown());
    QVERIFY(showsText(dialog, QStringLiteral("Update Error")));
    QVERIFY(showsText(dialog, QStringLiteral("Failed to complete update:")));
    QVERIFY(showsText(dialog, QStringLiteral("Could not fetch a valid release JSON from the remote")));
    QCOMPARE(visibleButtons(dialog), QStringList({ QStringLiteral("Later"), QStringLiteral("Retry Check") }));
    saveShot(QStringLiteral("update-error.png"));

    // A retry that finds nothing keeps the dialog open, showing the default notes.
    m_server.route("GET", "/latest.json", ScriptedResponse { 204, {} });
    // The server now answers 204 with no body, which has to count as "no release" and not as
    // another error.
    QTest::mouseClick(button(dialog, QStringLiteral("Retry Check")), Qt::LeftButton);
    // The click starts the check without giving the test anything to wait for, so the status is
    // polled. If it does not arrive, the store's error message is printed, or an empty text when
    // there is none.
    QTRY_VERIFY2(m_updater->status() == UpdaterStore::Status::NotAvailable,
                 qPrintable(m_updater->errorMessage().value_or(QString())));
    QVERIFY(m_dialog->isShown());
    QVERIFY(showsText(dialog, QStringLiteral("New Update Available")));
    // Only the start is compared, so the rest of the built-in notes can change without touching
    // this test.
    QVERIFY(dialog->panel()
                ->findChild<QPlainTextEdit *>(QStringLiteral("releaseNotes"))
                ->toPlainText()
                .startsWith(QStringLiteral("• Continuous Assessment enhancements")));
}

QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
