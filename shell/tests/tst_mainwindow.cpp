/*
 * Opens real windows on the test platform and compares them with what MainWindow::fitInto()
 * computes, then checks which URL schemes LinkOpener accepts. fitInto() takes a free screen area
 * and gives back a size, a minimum and an optional position, so its table test needs no window.
 * The tests that show a window take their expected opening size and minimum from the actual screen
 * through the same function, which keeps them independent of the machine.
 */
#include "shell/applicationidentity.h"
#include "shell/linkopener.h"
#include "shell/mainwindow.h"

#include <QScreen>
#include <QTest>
#include <QWindow>

class TestMainWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensAtItsInitialSizeWithTitle();
    void opensInsideTheScreen_data();
    void opensInsideTheScreen();
    void refusesToShrinkBelowMinimum();
    void opensOnlyWebMailAndPhoneLinks_data();
    void opensOnlyWebMailAndPhoneLinks();
};

void TestMainWindow::opensAtItsInitialSizeWithTitle()
{
    MainWindow window;
    window.show();
    // windowHandle() is null until the widget has a native window, so the window is shown and
    // waited for before its title is read.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowHandle()->title(), QStringLiteral("Quillory - School Management System"));
    QCOMPARE(window.size(), MainWindow::fitInto(window.screen()->availableGeometry()).size);
    QCOMPARE(window.objectName(), QStringLiteral("main"));
}

void TestMainWindow::opensInsideTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<bool>("placed");
    QTest::newRow("a large screen") << QRect(0, 0, 1920, 1040) << QSize(1280, 840) << QSize(1024, 640)
                                    << false;
    // The rows fit a frame allowance of 16 by 40 pixels: 728 - 40 gives the height 688, while 1366
    // - 16 = 1350 leaves room for the full width of 1280.
    QTest::newRow("1366x768 less a task bar")
        << QRect(0, 0, 1366, 728) << QSize(1280, 688) << QSize(1024, 640) << true;
    // 911 - 16 = 895 and 485 - 40 = 445 are both below 1024x640, so the minimum drops to the
    // opening size.
    QTest::newRow("1366x768 at 150 %") << QRect(0, 0, 911, 485) << QSize(895, 445) << QSize(895, 445) << true;
    QTest::newRow("a task bar on the left")
        << QRect(60, 0, 1306, 768) << QSize(1280, 728) << QSize(1024, 640) << true;
}

void TestMainWindow::opensInsideTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    QFETCH(bool, placed);
    const MainWindow::Fit fit = MainWindow::fitInto(available);
    QCOMPARE(fit.size, size);
    QCOMPARE(fit.minimum, minimum);
    QCOMPARE(fit.position.has_value(), placed);
    if (placed) {
        const QRect frame(*fit.position, fit.size + MainWindow::frameAllowance);
        QVERIFY2(available.contains(frame), "the frame lies inside the free area");
    }
}

void TestMainWindow::refusesToShrinkBelowMinimum()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // 1024x640, or less on a screen that cannot hold that much (the test platform's may not).
    const QSize minimum = MainWindow::fitInto(window.screen()->availableGeometry()).minimum;
    // With the usual minimum this asks for 824x540, and the size must settle at 1024x640.
    window.resize(minimum - QSize(200, 100));
    QTRY_COMPARE(window.size(), minimum);
    // The platform window carries the same limit, so the window manager enforces it on user drags too.
    QCOMPARE(window.windowHandle()->minimumSize(), minimum);

    window.resize(1500, 900); // larger sizes are the user's to choose
    QTRY_COMPARE(window.size(), QSize(1500, 900));
}

void TestMainWindow::opensOnlyWebMailAndPhoneLinks_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("external");
    QTest::newRow("https") << "https://example.org/notice.pdf" << true;
    QTest::newRow("http") << "http://example.org" << true;
    QTest::newRow("mailto") << "mailto:bursar@school.ng" << true;
    QTest::newRow("tel") << "tel:+2348012345678" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("custom scheme") << "ms-settings:network" << false;
}

void TestMainWindow::opensOnlyWebMailAndPhoneLinks()
{
    QFETCH(QString, url);
    QFETCH(bool, external);
    // Accepted rows stop at this predicate. open() is called for refused ones alone, so the test
    // asks the system to start no browser or mail program.
    QCOMPARE(LinkOpener::isExternalLink(QUrl(url)), external);
    if (!external)
        QVERIFY(!LinkOpener::open(QUrl(url)));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
