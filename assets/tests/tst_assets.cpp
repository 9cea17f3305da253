/*
 * Compares each build-time drawing, pixel by pixel, with the same SVG rendered by Qt at run time.
 * The data function supplies four pictures at three densities, and the test function of the same
 * name runs once for each of those rows. A separate test checks that the icon carries a drawing
 * for both densities.
 */
#include "assets/assets.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTest>

using namespace Qt::StringLiterals;

// The pictures drawn at build time must be the SVG pictures they stand for, at
// every density the program may ask for.
class TestAssets final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawnPicturesMatchTheirSvg_data();
    void drawnPicturesMatchTheirSvg();
    void drawnIconHoldsBothDensities();
};

void TestAssets::drawnPicturesMatchTheirSvg_data()
{
    // The columns must be declared before the rows, and each row streams its values in this same
    // order and with these types.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("svg");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("devicePixelRatio");
    const QSize logo(210, 56);
    // At 1.5 these sizes still give whole device pixels, such as 14 * 1.5 = 21 and 210 * 1.5 =
    // 315, so no rounding can upset the size comparison.
    for (const qreal ratio : { 1.0, 2.0, 1.5 }) {
        const QByteArray at = " at " + QByteArray::number(ratio);
        const auto row = [&at](const char *name) -> QTestData & {
            return QTest::newRow(QByteArray(name + at).constData());
        };
        row("logo") << u"logo-light"_s << Assets::logoLight << logo << ratio;
        row("mail") << u"mail"_s << Assets::icon(u"mail"_s) << QSize(16, 16) << ratio;
        row("shield") << u"shield"_s << Assets::icon(u"shield"_s) << QSize(14, 14) << ratio;
        row("alert") << u"alert-circle"_s << Assets::icon(u"alert-circle"_s) << QSize(18, 18) << ratio;
    }
}

void TestAssets::drawnPicturesMatchTheirSvg()
{
    QFETCH(QString, name);
    QFETCH(QString, svg);
    QFETCH(QSize, size);
    QFETCH(qreal, devicePixelRatio);

    const QPixmap drawn = Assets::drawn(name, size, devicePixelRatio);
    // A drawing that was not found comes back as a null pixmap and already fails here.
    QCOMPARE(drawn.deviceIndependentSize().toSize(), size);
    QCOMPARE(drawn.devicePixelRatio(), devicePixelRatio);

    const QImage expected = QIcon(svg)
                                .pixmap(size, devicePixelRatio)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Both sides are brought to one pixel format so that the channels can be compared directly.
    const QImage actual = drawn.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(actual.size(), expected.size());
    // Scaled from the double drawing, a density between the two differs a little at the edges.
    const int tolerance = devicePixelRatio == 1.0 || devicePixelRatio == 2.0 ? 2 : 96;
    qint64 total = 0;
    int opaque = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            // The difference of a pixel is that of its worst channel, not a sum: channels off by
            // 1, 0, 2 and 0 count as 2.
            const int difference
                = std::max({ std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                             std::abs(qBlue(a) - qBlue(e)), std::abs(qAlpha(a) - qAlpha(e)) });
            QVERIFY2(difference <= tolerance,
                     qPrintable(u"pixel %1,%2 differs by %3"_s.arg(x).arg(y).arg(difference)));
            total += difference;
            opaque += qAlpha(a) > 0;
        }
    }
    // Two blank images would match perfectly, so at least one pixel must be visible.
    QVERIFY2(opaque > 0, "the drawing is empty");
    const double meanDifference = double(total) / (actual.width() * actual.height());
    // The mean is held tighter than any single pixel: a few edge pixels may differ by up to 96,
    // but the picture as a whole by no more than 16.
    QVERIFY2(meanDifference <= (tolerance == 2 ? 1.0 : 16.0), qPrintable(QString::number(meanDifference)));
}

void TestAssets::drawnIconHoldsBothDensities()
{
    const QIcon icon = Assets::drawnIcon(u"lock"_s, QSize(16, 16));
    QCOMPARE(icon.availableSizes().size(), 2);
    QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
    // The size of a pixmap is in device pixels, so 16 logical pixels at ratio 2 are 32 here.
    QCOMPARE(icon.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
}

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
