// Draws an SVG picture at build time into raw pixels (premultiplied ARGB, 32 bits
// a pixel in this machine's byte order, row after row, nothing else), for the
// pictures the program shows on its way to the first frame. Raw pixels are used
// in place, where even a small PNG would first load the image reader's plugins
// and decode, and an SVG load the SVG engine, parse and fill its paths.
// Usage: quillory-draw-svg INPUT.svg WIDTHxHEIGHT SCALE OUTPUT
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

int fail(const char *message)
{
    std::fprintf(stderr, "quillory-draw-svg: %s\n", message);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // No display is needed, nor wanted on a build machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 5)
        return fail("usage: quillory-draw-svg INPUT.svg WIDTHxHEIGHT SCALE OUTPUT");

    const QStringList size = arguments.at(2).split(QLatin1Char('x'));
    bool widthOk = false;
    bool heightOk = false;
    bool scaleOk = false;
    const int width = size.value(0).toInt(&widthOk);
    const int height = size.value(1).toInt(&heightOk);
    const int scale = arguments.at(3).toInt(&scaleOk);
    if (size.size() != 2 || !widthOk || !heightOk || !scaleOk || width <= 0 || height <= 0 || scale <= 0)
        return fail("the size is WIDTHxHEIGHT and the scale a whole number, all above 0");

    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid())
        return fail("the input is not a readable SVG picture");
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }

    QFile output(arguments.at(4));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail("the output file could not be opened");
    for (int row = 0; row < image.height(); ++row) {
        const auto *line = reinterpret_cast<const char *>(image.constScanLine(row));
        if (output.write(line, qint64(image.width()) * 4) != qint64(image.width()) * 4)
            return fail("the output file could not be written");
    }
    return output.flush() ? 0 : fail("the output file could not be written");
}
