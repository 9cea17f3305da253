/*
 * Shows a label on a screen of ratio 1, moves it to one of ratio 2 and checks that its picture is
 * made anew for the new ratio. The label is given a drawing function that notes the ratio of each
 * call, so a fresh drawing can be told from a reused one.
 */
#include "kit/crisppixmaplabel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

// Runs on an offscreen desktop of two screens, the second with twice the pixel ratio.
class TestCrispPixmapLabel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsAgainOnAScreenWithAnotherRatio();
};

void TestCrispPixmapLabel::drawsAgainOnAScreenWithAnotherRatio()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QCOMPARE(screens[1]->devicePixelRatio(), 2.0);

    QList<qreal> drawnFor;
    CrispPixmapLabel label([&drawnFor](qreal ratio) {
        drawnFor.append(ratio);
        // At ratio 2 the 24 px square becomes 48 by 48 device pixels, the size compared below.
        QPixmap picture(QSize(24, 24) * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::darkBlue);
        return picture;
    });
    label.move(screens[0]->geometry().topLeft() + QPoint(40, 40));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QCOMPARE(label.pixmap().devicePixelRatio(), 1.0);

    // A widget has a window handle only once its window was created, so this comes after show().
    label.windowHandle()->setScreen(screens[1]);
    label.move(screens[1]->geometry().topLeft() + QPoint(40, 40));
    label.update();
    QTRY_COMPARE(label.pixmap().devicePixelRatio(), 2.0);
    QCOMPARE(label.pixmap().size(), QSize(48, 48));
    QCOMPARE(drawnFor.last(), 2.0);
    // Painting again on the same screen draws nothing new.
    const qsizetype draws = drawnFor.size();
    label.repaint();
    QCOMPARE(drawnFor.size(), draws);
}

QTEST_MAIN(TestCrispPixmapLabel)
#include "tst_crisppixmaplabel.moc"
