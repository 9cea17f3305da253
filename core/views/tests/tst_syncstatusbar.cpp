/*
 * Clicks through the sync status bar and the offline changes panel it opens, on real widgets in a
 * shown window. build() writes a queue into the settings file of a new temporary folder, creates
 * the stores that load it, and puts a bar over them. The tests then click, and compare the texts
 * on the bar and the panel with the contents of the queue. The bar and the queue are mostly
 * checked at once, while the panel's list gets a retry because it may catch up later. Tests must
 * call build() before they touch m_bar or m_stores.
 */
#include "core/persisteddocument.h"
#include "core/updaterstore.h"
#include "core/views/offlinechangespanel.h"
#include "core/views/syncstatusbar.h"
#include "kit/theme.h"
#include "kit/writeeditors.h"
#include "shell/updateservice.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// One queued change in the JSON form in which the queue is stored. Feature and operation are the
// same for all of them, so each is titled "Create · Students" and only the id, status and error
// tell them apart. Without an error text the errorMessage key is left out altogether.
QJsonObject mutation(const QString &id, const QString &status, const QString &error = {})
{
    QJsonObject json { { QStringLiteral("localId"), id },
                       { QStringLiteral("feature"), QStringLiteral("students") },
                       { QStringLiteral("operation"), QStringLiteral("CREATE") },
                       { QStringLiteral("method"), QStringLiteral("POST") },
                       { QStringLiteral("path"), QStringLiteral("/student") },
                       { QStringLiteral("payload"),
                         QJsonObject { { QStringLiteral("firstName"), QStringLiteral("Ada") } } },
                       { QStringLiteral("createdAt"), QStringLiteral("2025-03-01T09:30:00.000Z") },
                       { QStringLiteral("status"), status } };
    if (!error.isEmpty())
        json.insert(QStringLiteral("errorMessage"), error);
    return json;
}

// The discard question the panel has open, once it shows.
QMessageBox *discardQuestion(OfflineChangesPanel *panel)
{
    // A box that was answered may stay a child of the panel until it is deleted, so only a visible
    // one counts. Null means that none is open yet, which lets the caller retry.
    for (QMessageBox *box : panel->findChildren<QMessageBox *>(QStringLiteral("discardQuestion"))) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// Hidden buttons are listed too, so an empty result means that the widget has no push buttons at
// all, not just none in sight.
QStringList buttonTexts(QWidget *widget)
{
    QStringList texts;
    for (const QPushButton *button : widget->findChildren<QPushButton *>())
        texts.append(button->text());
    return texts;
}

} // namespace

class TestSyncStatusBar final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rejectedChangeNeedsAttention();
    void syncNowDisabledOffline();
    void tryAgainReturnsChangeToWaiting();
    void connectionAndLastSync();
    void updatePillAfterSilentCheck();
    void otherAccountsChangesAreNamedNotListed();

private:
    // The second list is stored as the held changes of the user "u9". When it is empty, no held
    // document is written.
    void build(const QJsonArray &mutations, const QJsonArray &heldForAnotherAccount = {});
    // Clicks Discard on the item and answers its question.
    void discard(QFrame *item, QMessageBox::StandardButton answer);
    void saveShot(QWidget *widget, const QString &name);

    // One server serves all tests of the class, and being declared first it is destroyed after the
    // stores and the window.
    ScriptedHttpServer m_server;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<WriteEditors> m_editors;
    std::unique_ptr<UpdaterStore> m_updater;
    std::unique_ptr<QWidget> m_window;
    // Belongs to m_window, its parent, and is set anew by build(). After cleanup() it must not be
    // used until then.
    SyncStatusBar *m_bar = nullptr;
};

void TestSyncStatusBar::initTestCase()
{
    QVERIFY(m_server.listen());
    Theme::apply(*qApp);
}

void TestSyncStatusBar::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    // Each test gets an empty folder. The assignment above deletes the folder of the previous
    // test, whose stores cleanup() has already closed.
    QVERIFY(m_folder->isValid());
}

void TestSyncStatusBar::cleanup()
{
    // The window goes first, because the bar inside it was built on the updater, the editors and
    // the stores. The editors go before the stores for the same reason: they were given the queue
    // and the sync.
    m_window.reset();
    m_updater.reset();
    m_editors.reset();
    m_stores.reset();
}

void TestSyncStatusBar::build(const QJsonArray &mutations, const QJsonArray &heldForAnotherAccount)
{
    {
        // The queue as an earlier run left it on this computer.
        LocalSettingsStore settings(QDir(m_folder->path()).filePath(QStringLiteral("settings.sqlite")));
        // The enclosing block ends the life of this settings store before CoreStores starts on the
        // same folder, so the two are not at work on the file together.
        QVERIFY(PersistedDocument::write(settings, MutationQueue::storageKey,
                                         { { QStringLiteral("mutations"), mutations } }));
        if (!heldForAnotherAccount.isEmpty())
            QVERIFY(PersistedDocument::write(settings, MutationQueue::heldStorageKeyFor(QStringLiteral("u9")),
                                             { { QStringLiteral("userId"), QStringLiteral("u9") },
                                               { QStringLiteral("mutations"), heldForAnotherAccount } }));
    }
    m_stores = std::make_unique<CoreStores>(m_server.apiBaseUrl(), m_folder->path());
    m_editors = std::make_unique<WriteEditors>(m_stores->queue, m_stores->sync);
    // Makes sure that the stores really loaded what was written. With a wrong key or JSON shape
    // the queue would come up short, and a test that expects few changes could pass for the wrong
    // reason.
    QCOMPARE(m_stores->queue.mutations().size(), mutations.size());
    // No update service here: the bar needs an updater store, but only the update test makes it
    // check for anything, and that test builds its own.
    m_updater = std::make_unique<UpdaterStore>(nullptr, [] { return true; });

    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 520);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Pushes the bar to the bottom of the window and so leaves room above it for the panel.
    layout->addStretch(1);
    m_bar = new SyncStatusBar(m_stores->school, m_stores->queue, m_stores->sync, *m_editors, *m_updater,
                              m_server.apiBaseUrl(), QStringLiteral("1.1.0"), m_window.get());
    layout->addWidget(m_bar);
    m_window->show();
    // The clicks and the isVisible() checks that follow need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestSyncStatusBar::discard(QFrame *item, QMessageBox::StandardButton answer)
{
    // Button 1 is Discard, after "Try again" at 0. Only a rejected change has these buttons, so
    // the item passed in must be a rejected one.
    QTest::mouseClick(item->findChildren<QPushButton *>().at(1), Qt::LeftButton);
    QPointer<QMessageBox> question;
    // The assignment is inside the condition so that each retry looks for the box again. The
    // QPointer turns null when the box is deleted, which the last line waits for.
    QTRY_VERIFY((question = discardQuestion(m_bar->panel())));
    QCOMPARE(question->text(),
             QStringLiteral("Discard this change? “Create · Students” will not be sent to the server and "
                            "cannot be recovered."));
    // With "No" as the default, pressing Enter keeps the change.
    QCOMPARE(question->defaultButton(), question->button(QMessageBox::No));
    QTest::mouseClick(question->button(answer), Qt::LeftButton);
    // Waits until the box is gone, so that a following call cannot pick it up as its own question.
    QTRY_VERIFY(question.isNull());
}

void TestSyncStatusBar::saveShot(QWidget *widget, const QString &name)
{
    // Pictures are saved only when this variable names a folder. The folder must exist, since
    // saving an image does not create it; a failed save fails the test.
    const QString folder = qEnvironmentVariable("QUILLORY_SHOTS");
    if (!folder.isEmpty())
        QVERIFY(widget->grab().save(QDir(folder).filePath(name)));
}

void TestSyncStatusBar::rejectedChangeNeedsAttention()
{
    // One rejected change between two waiting ones. The rejected one decides the indicator, so it
    // says "1 change" and not 3, and the place in the middle lets the test see that order is kept.
    build({ mutation(QStringLiteral("offline-mut-1-aaaaa"), QStringLiteral("PENDING")),
            mutation(QStringLiteral("offline-mut-2-bbbbb"), QStringLiteral("FAILED"),
                     QStringLiteral("Admission number already used")),
            mutation(QStringLiteral("offline-mut-3-ccccc"), QStringLiteral("PENDING")) });
    QCOMPARE(m_bar->queueIndicator()->text(), QStringLiteral("1 change needs attention"));
    QCOMPARE(m_bar->queueIndicator()->property("tone").toString(), QStringLiteral("rose"));
    QCOMPARE(m_bar->queueIndicator()->toolTip(), QStringLiteral("Show changes made offline"));

    QTest::mouseClick(m_bar->queueIndicator(), Qt::LeftButton);
    QVERIFY(m_bar->isPanelOpen());
    const QList<QFrame *> items = m_bar->panel()->items();
    QCOMPARE(items.size(), 3);
    QStringList states;
    for (QFrame *item : items) {
        states.append(item->findChild<QLabel *>(QStringLiteral("offlineChangeState"))->text());
        QCOMPARE(item->findChild<QLabel *>(QStringLiteral("offlineChangeTitle"))->text(),
                 QStringLiteral("Create · Students"));
    }
    QCOMPARE(
        states,
        QStringList({ QStringLiteral("Waiting"), QStringLiteral("Rejected"), QStringLiteral("Waiting") }));
    // A waiting change offers no buttons; only the rejected one can be tried again or discarded.
    QCOMPARE(buttonTexts(items.at(0)), QStringList());
    QCOMPARE(buttonTexts(items.at(1)),
             QStringList({ QStringLiteral("Try again"), QStringLiteral("Discard") }));
    QCOMPARE(buttonTexts(items.at(2)), QStringList());
    QCOMPARE(items.at(1)->findChild<QLabel *>(QStringLiteral("offlineChangeError"))->text(),
             QStringLiteral("Admission number already used"));
    // The panel floats above the bar's right end.
    const QRect panel = m_bar->panel()->geometry();
    // The bar's corner is mapped into the window, so that its rectangle can be compared with the
    // panel's geometry.
    const QRect bar(m_bar->mapTo(m_window.get(), QPoint(0, 0)), m_bar->size());
    QVERIFY(panel.bottom() < bar.top());
    // The right edges may lie up to 39 pixels apart. For a bar 1280 wide starting at 0, right() is
    // 1279, so a panel ending anywhere from 1240 to 1279 passes.
    QVERIFY(panel.right() <= bar.right() && panel.right() > bar.right() - 40);
    saveShot(m_window.get(), QStringLiteral("statusbar-panel.png"));

    // Discard asks first, naming the change: "No" keeps it, "Yes" takes it away; the indicator follows.
    discard(items.at(1), QMessageBox::No);
    QCOMPARE(m_stores->queue.mutations().size(), 3);
    QCOMPARE(m_bar->panel()->items().size(), 3);
    // The items are asked for again and the earlier list is not reused, because the panel may have
    // built new ones in the meantime.
    discard(m_bar->panel()->items().at(1), QMessageBox::Yes);
    QCOMPARE(m_stores->queue.mutations().size(), 2);
    // With the middle change gone, the third has moved up to index 1 and the first is untouched.
    QCOMPARE(m_stores->queue.mutations().at(1).localId, QStringLiteral("offline-mut-3-ccccc"));
    // No rejected change is left to take precedence, so the indicator now counts the two waiting
    // ones.
    QCOMPARE(m_bar->queueIndicator()->text(), QStringLiteral("Waiting to sync: 2 changes"));
    // The queue and the indicator are right at once; the panel may need a turn of the event loop
    // to drop the item.
    QTRY_COMPARE(m_bar->panel()->items().size(), 2);

    // The indicator closes the panel again.
    QTest::mouseClick(m_bar->queueIndicator(), Qt::LeftButton);
    QVERIFY(!m_bar->isPanelOpen());
}

void TestSyncStatusBar::syncNowDisabledOffline()
{
    build({ mutation(QStringLiteral("offline-mut-1-aaaaa"), QStringLiteral("PENDING")) });
    m_stores->school.setOfflineMode(true);
    QTest::mouseClick(m_bar->queueIndicator(), Qt::LeftButton);
    // A change is waiting, so it is offline mode alone that disables the button.
    QVERIFY(!m_bar->panel()->syncNowButton()->isEnabled());
    QCOMPARE(m_bar->connectionLabel()->text(), QStringLiteral("Offline Mode"));
    saveShot(m_window.get(), QStringLiteral("statusbar-offline.png"));

    // Back online with a change waiting, it can be sent.
    m_stores->school.setOfflineMode(false);
    // The panel has stayed open since the click above, so this also shows that an open panel
    // follows the mode without being opened again.
    QVERIFY(m_bar->panel()->syncNowButton()->isEnabled());
    QCOMPARE(m_bar->connectionLabel()->text(), QStringLiteral("Connected"));
}

void TestSyncStatusBar::tryAgainReturnsChangeToWaiting()
{
    build({ mutation(QStringLiteral("offline-mut-1-aaaaa"), QStringLiteral("FAILED"),
                     QStringLiteral("Rejected by the server")) });
    QCOMPARE(m_bar->queueIndicator()->text(), QStringLiteral("1 change needs attention"));
    QTest::mouseClick(m_bar->queueIndicator(), Qt::LeftButton);
    QPushButton *tryAgain = m_bar->panel()->items().at(0)->findChildren<QPushButton *>().at(0);
    // Guards the index used above: with another button order the click would discard the change
    // instead.
    QCOMPARE(tryAgain->text(), QStringLiteral("Try again"));
    QTest::mouseClick(tryAgain, Qt::LeftButton);

    // The change has gone from rejected to waiting: rejected 1, waiting 0 has become rejected 0,
    // waiting 1, and the tone turns from rose to amber.
    QCOMPARE(m_bar->queueIndicator()->text(), QStringLiteral("Waiting to sync: 1 change"));
    QCOMPARE(m_bar->queueIndicator()->property("tone").toString(), QStringLiteral("amber"));
    // The item is fetched anew on each retry, since the one that held the clicked button may have
    // been replaced.
    QTRY_COMPARE(buttonTexts(m_bar->panel()->items().at(0)), QStringList());
}

void TestSyncStatusBar::connectionAndLastSync()
{
    build({});
    QCOMPARE(m_bar->queueIndicator()->text(), QStringLiteral("All changes synced"));
    QCOMPARE(m_bar->apiLabel()->text(), QStringLiteral("API: ") + m_server.apiBaseUrl().toString());
    QCOMPARE(m_bar->lastSyncLabel()->text(), QStringLiteral("Not yet synced"));
    m_stores->school.setLastSyncTime(QStringLiteral("2025-03-01T09:30:00.000Z"));
    // Only the prefix is compared, so the test does not depend on how the time itself is written.
    QVERIFY(m_bar->lastSyncLabel()->text().startsWith(QStringLiteral("Last Sync: ")));
    QVERIFY(m_bar->apiLabel()->isVisible());
    // In a narrow window the API label gives way. It was visible at a width of 1280 and has to be
    // hidden at 800, once the layout has followed the resize.
    m_window->resize(800, 300);
    QTRY_VERIFY(!m_bar->apiLabel()->isVisible());

    QTest::mouseClick(m_bar->queueIndicator(), Qt::LeftButton);
    // With nothing queued the panel still opens, shows its empty message, and has nothing to send.
    QVERIFY(m_bar->panel()->items().isEmpty());
    QVERIFY(!m_bar->panel()->syncNowButton()->isEnabled());
    QCOMPARE(m_bar->panel()->findChild<QLabel *>(QStringLiteral("offlineChangesEmpty"))->isVisible(), true);
}

void TestSyncStatusBar::updatePillAfterSilentCheck()
{
    build({});
    const QJsonObject entry { { QStringLiteral("url"),
                                QString(m_server.apiBaseUrl().toString()
                                        + QStringLiteral("/release.tar.gz")) },
                              { QStringLiteral("signature"), QStringLiteral("untrusted comment: x") } };
    const QJsonObject manifest { { QStringLiteral("version"), QStringLiteral("1.2.0") },
                                 { QStringLiteral("platforms"),
                                   QJsonObject { { QStringLiteral("linux-x86_64"), entry } } } };
    // The test stops at the check: this route answers with the manifest, and no route is set for
    // the package it names.
    m_server.route("GET", "/latest.json", ScriptedResponse { 200, QJsonDocument(manifest).toJson() });
    UpdateBackendSettings settings;
    settings.endpoint = QUrl(m_server.apiBaseUrl().toString() + QStringLiteral("/latest.json"));
    // The update is offered because 1.2.0 in the manifest is newer than this. The platform below
    // has to equal the key under "platforms", or the manifest would hold no entry for it.
    settings.currentVersion = QStringLiteral("1.1.0");
    settings.platform = QStringLiteral("linux-x86_64");
    UpdateService service(settings);
    UpdaterStore updater(&service, [] { return true; });
    // A bar is given its updater when it is built, so the one from build(), whose updater has no
    // service, is replaced by a new one.
    auto *bar = new SyncStatusBar(m_stores->school, m_stores->queue, m_stores->sync, *m_editors, updater,
                                  m_server.apiBaseUrl(), QStringLiteral("1.1.0"), m_window.get());
    m_window->layout()->replaceWidget(m_bar, bar);
    // Replacing a widget in a layout does not delete it. Left alone, the old bar would remain a
    // child of the window.
    delete m_bar;
    m_bar = bar;

    QCOMPARE(bar->updateIndicator()->text(), QStringLiteral("Quillory Desktop v1.1.0"));
    QCOMPARE(bar->updateIndicator()->toolTip(), QStringLiteral("Click to check for application updates"));
    // The argument makes the check a silent one: a release that is found changes the pill but does
    // not open the dialog.
    QVERIFY(QuilloryTest::waitFor(updater.checkForUpdates(true)));
    QVERIFY(!updater.isModalOpen());
    QCOMPARE(bar->updateIndicator()->text(), QStringLiteral("Update Available (v1.2.0)"));
    QCOMPARE(bar->updateIndicator()->toolTip(), QStringLiteral("Click to download and install update"));
    QCOMPARE(bar->updateIndicator()->property("pill").toString(), QStringLiteral("available"));
    saveShot(m_window.get(), QStringLiteral("statusbar-update.png"));

    // The pill opens the dialog; "Later" closes it and the pill stays.
    QTest::mouseClick(bar->updateIndicator(), Qt::LeftButton);
    QVERIFY(updater.isModalOpen());
    // This window has no update dialog, so the flag that "Later" would clear is cleared directly.
    updater.setModalOpen(false);
    QCOMPARE(bar->updateIndicator()->text(), QStringLiteral("Update Available (v1.2.0)"));
}

void TestSyncStatusBar::otherAccountsChangesAreNamedNotListed()
{
    // The queue itself is empty; both changes are held for "u9", and the demo login below signs in
    // as somebody else.
    build({},
          { mutation(QStringLiteral("offline-mut-1-aaaaa"), QStringLiteral("PENDING")),
            mutation(QStringLiteral("offline-mut-2-bbbbb"), QStringLiteral("PENDING")) });
    QCoro::waitFor(m_stores->auth.demoLogin());

    QVERIFY(m_bar->heldNotice()->isVisible());
    QCOMPARE(m_bar->heldNotice()->text(), QStringLiteral("Another account's changes are waiting"));
    // Held changes do not count as this user's, so the indicator reports 0 waiting although two
    // lie on the computer.
    QCOMPARE(m_bar->queueIndicator()->text(), QStringLiteral("All changes synced"));
    QTest::mouseClick(m_bar->queueIndicator(), Qt::LeftButton);
    const QString notice
        = QStringLiteral("Changes made by another account are waiting on this computer. They "
                         "will be sent when that account signs in again.");
    QCOMPARE(m_bar->heldNotice()->toolTip(), notice);
    QVERIFY(m_bar->panel()->heldNotice()->isVisible());
    QCOMPARE(m_bar->panel()->heldNotice()->text(), notice);
    QVERIFY(m_bar->panel()->items().isEmpty());
    // The signed-in user cannot send another account's changes, so there is nothing for the button
    // to do.
    QVERIFY(!m_bar->panel()->syncNowButton()->isEnabled());
    saveShot(m_window.get(), QStringLiteral("statusbar-held-for-another-account.png"));

    // Their owner's sign-in takes them back: nothing is left to name.
    QCoro::waitFor(m_stores->auth.logout());
    // Called directly instead of signing in as "u9". It moves the two held changes back into the
    // queue, after which both notices must be hidden at once.
    m_stores->queue.resumeForUser(QStringLiteral("u9"));
    QVERIFY(!m_bar->heldNotice()->isVisible());
    QVERIFY(!m_bar->panel()->heldNotice()->isVisible());
    QTRY_COMPARE(m_bar->panel()->items().size(), 2);
}

QTEST_MAIN(TestSyncStatusBar)
#include "tst_syncstatusbar.moc"
