#include "assets/assets.h"
#include "kit/colors.h"
#include "kit/icontint.h"
#include "kit/modaldialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>

#include <memory>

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

// The kit at 150 %, as on a laptop screen scaled up, where icons were cut and dialog
// backdrops showed a magnified part of the window.
class TestScaledScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tintedIconHasExactlyItsSize();
    void tileShowsTheWholeIconInItsMiddle();
    void dialogBackdropIsTheWholeWindow();
    void dialogOfAScreenBuiltAloneCoversItsLaterWindow();
};

void TestScaledScreen::tintedIconHasExactlyItsSize()
{
    QCOMPARE(qApp->devicePixelRatio(), 1.5);
    const QPixmap tinted = IconTint::pixmap(Assets::icon(u"wallet"_s), Colors::indigo, 64);
    QCOMPARE(tinted.size(), QSize(64, 64));
    QCOMPARE(tinted.devicePixelRatio(), 1.0);
}

void TestScaledScreen::tileShowsTheWholeIconInItsMiddle()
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

// A window whose left half is red and right half blue, shown.
std::unique_ptr<QWidget> halvesWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(600, 400);
    auto *layout = new QHBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const char *colour : { "red", "blue" }) {
        auto *half = new QWidget(window.get());
        half->setStyleSheet(u"background: %1;"_s.arg(QLatin1String(colour)));
        half->setAttribute(Qt::WA_StyledBackground);
        layout->addWidget(half);
    }
    window->show();
    return window;
}

void TestScaledScreen::dialogBackdropIsTheWholeWindow()
{
    const std::unique_ptr<QWidget> window = halvesWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ModalDialog dialog(window.get(), u"Add Holiday"_s);
    dialog.open();
    const QImage shown = dialog.grab().toImage();
    // Above the panel, just right of the middle: the window's right half, dimmed but blue.
    // A magnified backdrop would show the left half there.
    const QColor right = shown.pixelColor(shown.width() * 6 / 10, 12);
    QVERIFY2(right.blue() > right.red(), qPrintable(right.name()));
    const QColor left = shown.pixelColor(shown.width() * 4 / 10, 12);
    QVERIFY2(left.red() > left.blue(), qPrintable(left.name()));
}

void TestScaledScreen::dialogOfAScreenBuiltAloneCoversItsLaterWindow()
{
    const std::unique_ptr<QWidget> window = halvesWindow();
    auto *screen = new QWidget;
    ModalDialog dialog(screen, u"Add Holiday"_s);
    window->layout()->addWidget(screen);
    dialog.open();
    QCOMPARE(dialog.parentWidget(), window.get());
    QCOMPARE(dialog.geometry(), window->rect());
    dialog.hide();
}

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication application(argc, argv);
    TestScaledScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaledscreen.moc"
