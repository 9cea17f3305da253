#include "apiconfiguration.h"
#include "applicationcontext.h"
#include "applicationidentity.h"
#include "assets.h"
#include "mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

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
    std::fprintf(stderr, "%s: %s\n", qPrintable(ApplicationIdentity::fatalMessage), qPrintable(detail));
    return 1;
}

QWidget *makeStartView(const QUrl &apiBaseUrl)
{
    auto *view = new QWidget;
    view->setStyleSheet(QStringLiteral("background: #F3F4FF;"));
    auto *layout = new QVBoxLayout(view);
    auto *logo = new QLabel;
    logo->setPixmap(QIcon(Assets::logoLight).pixmap(QSize(360, 96)));
    logo->setAlignment(Qt::AlignCenter);
    auto *server = new QLabel(QStringLiteral("School API server: %1").arg(apiBaseUrl.toString()));
    server->setAlignment(Qt::AlignCenter);
    server->setStyleSheet(QStringLiteral("color: #6B7280;"));
    layout->addStretch();
    layout->addWidget(logo);
    layout->addWidget(server);
    layout->addStretch();
    return view;
}

} // namespace

int main(int argc, char *argv[])
{
    previousHandler = qInstallMessageHandler(reportFatalErrors);
    QApplication application(argc, argv);
    ApplicationIdentity::apply(application);

    const auto configuration
        = ApiConfiguration::resolve(QApplication::arguments(), qEnvironmentVariable("QUILLORY_API_URL"));
    if (!configuration)
        return fail(configuration.error());

    ApplicationContext context(configuration.value().baseUrl);
    // Not awaited: the window shows while the cache and the session come back.
    context.restore();

    MainWindow window;
    window.setRootView(makeStartView(configuration.value().baseUrl));
    window.show();
    if (!window.windowHandle() || !window.isVisible())
        return fail(QStringLiteral("the main window could not be created"));
    window.activateWindow();

    return QApplication::exec();
}
