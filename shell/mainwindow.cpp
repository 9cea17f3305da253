#include "shell/mainwindow.h"

#include "shell/applicationidentity.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(ApplicationIdentity::windowTitle);
    setMinimumSize(minimumInnerSize);
    // Position is left to the window manager: the window is deliberately not centred.
    resize(initialSize);
}

void MainWindow::setRootView(QWidget *view)
{
    setCentralWidget(view);
}
