#include "app/applicationcontext.h"
#include "app/firstframe.h"
#include "app/milestonereporter.h"
#include "app/screencatalog.h"
#include "core/apiconfiguration.h"
#include "core/datafolder.h"
#include "core/settingsrecoverynotice.h"
#include "core/views/rootview.h"
#include "core/views/signindetailshandover.h"
#include "core/views/syncstatusbar.h"
#include "core/views/updatedialog.h"
#include "kit/theme.h"
#include "shell/applicationidentity.h"
#include "shell/fontconfigwarmup.h"
#include "shell/logfile.h"
#include "shell/mainwindow.h"
#include "shell/shelllogging.h"
#include "shell/updatebackendsettings.h"
#include "shell/updatebuildconfig.h"
#include "workspace/desktoplayout.h"
#include "workspace/screenregistry.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt ends the process on a fatal error (no display, no platform plugin); the
// user still gets the program's own sentence before it does.
void reportFatalErrors(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(ApplicationIdentity::fatalMessage));
    previousHandler(type, context, message);
}

int fail(const QString &detail)
{
    const QString text = ApplicationIdentity::fatalMessage + QStringLiteral(": ") + detail;
    qCCritical(lcShell).noquote() << text;
#ifdef Q_OS_WIN
    // A windowed program has no console: without the box the user would see nothing at all.
    QMessageBox::critical(nullptr, ApplicationIdentity::productName, text);
#endif
    return 1;
}

// The signed-in window: the workspace above, the sync status bar along the bottom.
QWidget *makeSignedInView(ApplicationContext &context, const ScreenRegistry &screens)
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new DesktopLayout(context.apiClient(), context.authStore(), context.schoolStore(),
                                        context.mutationQueue(), context.syncService(),
                                        context.workspaceStore(), context.noticeReadStore(),
                                        context.updaterStore(), screens),
                      1);
    layout->addWidget(new SyncStatusBar(context.schoolStore(), context.mutationQueue(), context.syncService(),
                                        context.writeEditors(), context.updaterStore(),
                                        context.apiClient().baseUrl(), ApplicationIdentity::version));
    new SignInDetailsHandOver(context.signInDetailsStore(), context.authStore(), view);
    return view;
}

// The update dialog is built the first time the updater asks for it rather than
// on the way to the first frame; built, it follows the updater's state by itself.
void openUpdateDialogWhenAsked(UpdaterStore &updater, RootView &root)
{
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = QObject::connect(&updater, &UpdaterStore::modalOpenChanged, &root,
                                [&updater, &root, waiting](bool open) {
                                    if (!open)
                                        return;
                                    QObject::disconnect(*waiting);
                                    new UpdateDialog(updater, root);
                                });
}

// Shows the window once the cache and the session are restored, so that its first
// frame is already the screen they lead to. Should restoring take longer than a
// moment (a credential store waiting to be unlocked), the window shows meanwhile
// with the loading gate.
void showWhenRestored(MainWindow &window, RootView &root)
{
    constexpr int longestWaitMs = 400;
    const auto show = [&window] {
        if (window.isVisible())
            return;
        window.show();
        window.activateWindow();
    };
    if (root.screen() != RootView::Screen::LoadingGate) {
        show();
        return;
    }
    QObject::connect(&root, &RootView::screenChanged, &window, show);
    QTimer::singleShot(longestWaitMs, &window, show);
}

// A damaged settings file was salvaged at start-up: the user hears of it once, with what
// could not be recovered, rather than finding a session or queued changes silently gone.
void announceSettingsRecovery(const LocalSettingsStore &settings, QWidget &window)
{
    if (!settings.salvageReport())
        return;
    auto *notice
        = new QMessageBox(QMessageBox::Warning, QStringLiteral("Settings recovered"),
                          settingsRecoveryNotice(*settings.salvageReport()), QMessageBox::Ok, &window);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
}

} // namespace

int main(int argc, char *argv[])
{
    previousHandler = qInstallMessageHandler(reportFatalErrors);
    // Named before anything can fail, so that even a failure to open the window is in the log.
    ApplicationIdentity::apply();
    LogFile::install(QDir(DataFolder::path()).filePath(QStringLiteral("logs")));
    const std::jthread fontConfiguration = warmUpFontConfiguration();
    QApplication application(argc, argv);

    const auto configuration
        = ApiConfiguration::resolve(QApplication::arguments(), qEnvironmentVariable("QUILLORY_API_URL"));
    if (!configuration)
        return fail(configuration.error());

    // QUILLORY_UPDATE_URL points a development build at its own release manifest.
    const auto updateEndpoint = UpdateBackendSettings::chooseEndpoint(
        QString::fromLatin1(UpdateBuildConfig::endpoint), qEnvironmentVariable("QUILLORY_UPDATE_URL"));
    if (!updateEndpoint)
        return fail(QStringLiteral("QUILLORY_UPDATE_URL must be an HTTPS address, or http on this computer"));

    // Before the stores open their files: an earlier release kept them in the roaming folder.
    DataFolder::adoptRoamingData();
    ApplicationContext context(configuration.value().baseUrl, *updateEndpoint);
    Theme::apply(application);

    std::unique_ptr<MilestoneReporter> milestones;
    if (MilestoneReporter::isRequested())
        milestones = std::make_unique<MilestoneReporter>(context.syncService());

    ScreenRegistry screens;
    ScreenCatalog::registerAll(screens);
    ScreenCatalog::describeWrites(context.mutationQueue(), context.writeEditors(), context.apiClient(),
                                  context.authStore());

    MainWindow window;
    auto *root = new RootView(context.authStore(), context.mutationQueue(), context.networkStatus(),
                              [&context, &screens] { return makeSignedInView(context, screens); });
    QObject::connect(&context.startup(), &Startup::cacheReadyChanged, root, &RootView::setCacheReady);
    // Restoring starts before the rest of the window is built and shown, so that it
    // runs meanwhile: when it is quick, the first frame painted is already the
    // screen it leads to rather than the loading gate.
    context.startup().startRestoring();
    window.setRootView(root);
    openUpdateDialogWhenAsked(context.updaterStore(), *root);
    // Made now, though shown later, so a platform that cannot open it fails at once.
    window.winId();
    if (!window.windowHandle())
        return fail(QStringLiteral("the main window could not be created"));
    afterFirstFrame(window, [&application, &context, &window] {
        ApplicationIdentity::applyIcon(application);
        context.startup().startServices();
        announceSettingsRecovery(context.localSettings(), window);
        context.updateService().removeLeftoverInstallers();
    });
    showWhenRestored(window, *root);

    return QApplication::exec();
}
