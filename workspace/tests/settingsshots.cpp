// Pictures of the settings screen for the documentation: signs in to a freshly seeded
// reference server as the director and saves each pane, and its dialogs, as PNG.
//     settingsshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "core/updaterstore.h"
#include "kit/theme.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"
#include "workspace/settings/addbankdialog.h"
#include "workspace/settings/bankdetailspane.h"
#include "workspace/settings/examsettingsdialog.h"
#include "workspace/settings/examsettingspane.h"
#include "workspace/settings/settingspage.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using SettingsRules::Pane;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    // QApplication has by now taken the options it knows, such as -platform, out of argc and argv,
    // so the folder is what remains. A missing folder ends the program with 2, a failed step
    // further down with 1.
    if (argc < 2) {
        std::fputs("usage: settingsshots <folder>\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    DemoServer server;
    if (!server.start()) {
        std::fputs(qPrintable(server.log()), stderr);
        return 1;
    }
    // Locals are destroyed in reverse order, so the stores are gone before their folder is removed
    // and before the server object goes.
    QTemporaryDir clientFolder;
    CoreStores client(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(server.port())), clientFolder.path());
    QuilloryTest::waitFor(client.cache.hydrate());
    auto signingIn = client.auth.login(server.emailFor(u"director"_s), DemoServer::testPassword());
    if (!QuilloryTest::waitFor(std::move(signingIn)).ok())
        return 1;
    UpdaterStore updater(nullptr, [] { return true; });

    SettingsPage page(client.api, client.school, updater, client.auth.user().value_or(QJsonObject()),
                      u"1.1.0"_s);
    page.resize(1366, 768);
    page.show();
    // The panes are to be pictured with their data in place. Loads still running after 15 seconds
    // end the program before a picture is saved.
    if (!QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000))
        return 1;
    QTest::qWait(800); // the page fades in
    const auto save = [&](const QString &name) {
        // Runs the event loop for a moment, so that the pane or dialog just shown is laid out
        // before it is grabbed.
        QTest::qWait(100);
        page.grab().save(folder.filePath(name));
    };
    const QList<std::pair<Pane, QString>> panes {
        { Pane::Profile, u"settings-profile.png"_s },
        { Pane::SchoolInfo, u"settings-school-info.png"_s },
        { Pane::ExamSettings, u"settings-exam-settings.png"_s },
        { Pane::Grading, u"settings-grading.png"_s },
        { Pane::BankDetails, u"settings-bank-details.png"_s },
        { Pane::Updates, u"settings-updates.png"_s },
    };
    for (const auto &[pane, name] : panes) {
        page.setPane(pane);
        save(name);
    }
    page.setPane(Pane::ExamSettings);
    page.examSettingsPane()->createButton()->click();
    // The dialog may open some time after the click, so its picture waits for it, 5 seconds at
    // most.
    if (!QTest::qWaitFor([&page] { return page.examSettingsPane()->dialog()->isOpen(); }, 5000))
        return 1;
    save(u"settings-exam-settings-dialog.png"_s);
    // Closed before the pane changes, so that it cannot lie over the bank pictures that follow.
    page.examSettingsPane()->dialog()->closeAndClear();
    page.setPane(Pane::BankDetails);
    page.bankDetailsPane()->addButton()->click();
    save(u"settings-bank-dialog.png"_s);
    return 0;
}
