#pragma once

#include <QMainWindow>

#include <optional>

// The one main window of the program. It shows whatever root view the
// application gives it; the views themselves decide what the user sees.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize initialSize { 1280, 840 };
    static constexpr QSize minimumInnerSize { 1024, 640 };
    // Room left for the window manager's title bar and frame, which the inner size does not count.
    static constexpr QSize frameAllowance { 16, 40 };

    struct Fit
    {
        QSize size;
        QSize minimum;
        // Where the frame's corner goes; none leaves it to the window manager.
        std::optional<QPoint> position;
    };
    // Where the window opens on a screen whose free area (without task bars) is given:
    // at its initial size when that fits, else as large as fits, and never with a
    // minimum the screen cannot hold (a 1366×768 laptop, or any screen at 150 %).
    static Fit fitInto(const QRect &availableArea);

    explicit MainWindow(QWidget *parent = nullptr);

    void setRootView(QWidget *view);
};
