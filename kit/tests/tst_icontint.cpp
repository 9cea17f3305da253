#include "assets/assets.h"
#include "kit/colors.h"
#include "kit/icontint.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The box around the pixels of a picture that are not transparent, in its own pixels.
QRect drawnArea(const QImage &image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 200)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

// Run at 150 %, as on a laptop screen scaled up, where icons were cut.
class TestIconTint final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tintedIconHasExactlyItsSize();
    void tileShowsTheWholeIconInItsMiddle();
};

void TestIconTint::tintedIconHasExactlyItsSize()
{
    QCOMPARE(qApp->devicePixelRatio(), 1.5);
    const QPixmap tinted = IconTint::pixmap(Assets::icon(u"wallet"_s), Colors::indigo, 64);
    QCOMPARE(tinted.size(), QSize(64, 64));
    QCOMPARE(tinted.devicePixelRatio(), 1.0);
}

void TestIconTint::tileShowsTheWholeIconInItsMiddle()
{
    const QPixmap tile = IconTint::tile(Assets::icon(u"wallet"_s), Colors::indigo, 40, 1.5);
    QCOMPARE(tile.size(), QSize(60, 60));
    // The icon's strokes, not the pale ground: centred, so nothing of it is cut off.
    const QRect icon = drawnArea(tile.toImage());
    QVERIFY(!icon.isEmpty());
    const int left = icon.left();
    const int right = tile.width() - 1 - icon.right();
    const int top = icon.top();
    const int bottom = tile.height() - 1 - icon.bottom();
    QVERIFY2(std::abs(left - right) <= 3 && std::abs(top - bottom) <= 3,
             qPrintable(
                 u"icon at %1,%2 %3x%4"_s.arg(icon.x()).arg(icon.y()).arg(icon.width()).arg(icon.height())));
}

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication application(argc, argv);
    TestIconTint test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_icontint.moc"
