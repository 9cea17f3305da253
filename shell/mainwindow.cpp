#include "shell/mainwindow.h"

#include "shell/applicationidentity.h"

#include <QScreen>

MainWindow::Fit MainWindow::fitInto(const QRect &availableArea)
{
    const QSize room = (availableArea.size() - frameAllowance).expandedTo(QSize(1, 1));
    const QSize size = initialSize.boundedTo(room);
    if (size == initialSize) {
        // Position is left to the window manager: the window is deliberately not centred.
        return { size, minimumInnerSize, std::nullopt };
    }
    // Too small a screen for the usual size: fill its free area, the frame included.
    return { size, minimumInnerSize.boundedTo(size), availableArea.topLeft() };
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(ApplicationIdentity::windowTitle);
    const Fit fit = fitInto(screen()->availableGeometry());
    setMinimumSize(fit.minimum);
    resize(fit.size);
    if (fit.position)
        move(*fit.position);
}

void MainWindow::setRootView(QWidget *view)
{
    setCentralWidget(view);
}
