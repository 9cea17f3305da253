#pragma once

#include <QMainWindow>

// The one main window of the program. It shows whatever root view the
// application gives it; the views themselves decide what the user sees.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize initialSize { 1280, 840 };
    static constexpr QSize minimumInnerSize { 1024, 640 };

    explicit MainWindow(QWidget *parent = nullptr);

    void setRootView(QWidget *view);
};
