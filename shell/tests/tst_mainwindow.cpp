#include "shell/applicationidentity.h"
#include "shell/linkopener.h"
#include "shell/mainwindow.h"

#include <QTest>
#include <QWindow>

class TestMainWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensAtItsInitialSizeWithTitle();
    void refusesToShrinkBelowMinimum();
    void opensOnlyWebMailAndPhoneLinks_data();
    void opensOnlyWebMailAndPhoneLinks();
};

void TestMainWindow::opensAtItsInitialSizeWithTitle()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Quillory - School Management System"));
    QCOMPARE(window.size(), QSize(1280, 840));
    QCOMPARE(window.objectName(), QStringLiteral("main"));
}

void TestMainWindow::refusesToShrinkBelowMinimum()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.resize(800, 500);
    QTRY_COMPARE(window.size(), QSize(1024, 640));
    // The platform window carries the same limit, so the window manager enforces it on user drags too.
    QCOMPARE(window.windowHandle()->minimumSize(), QSize(1024, 640));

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
    QCOMPARE(LinkOpener::isExternalLink(QUrl(url)), external);
    if (!external)
        QVERIFY(!LinkOpener::open(QUrl(url)));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
