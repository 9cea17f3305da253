/*
 * Turns a picture's name, logical size and screen density into a resource path and wraps the raw
 * pixels found there in a pixmap. Nothing is decoded, so the byte count is the one check that the
 * data fits the size. The icon is built from the same lookup, made once for each density.
 */
#include "assets/assets.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>

namespace {

QString drawnPath(const QString &name, QSize logicalSize, int scale)
{
    return QStringLiteral(":/assets/drawn/%1-%2x%3%4.argb32")
        .arg(name)
        .arg(logicalSize.width())
        .arg(logicalSize.height())
        .arg(scale == 2 ? QStringLiteral("@2x") : QString());
}

} // namespace

QPixmap Assets::drawn(const QString &name, QSize logicalSize, qreal devicePixelRatio)
{
    // Any ratio above 1 starts from the double drawing, so 1.5 is scaled down from it.
    const int drawnScale = devicePixelRatio > 1 ? 2 : 1;
    const QSize drawnSize = logicalSize * drawnScale;
    const QResource pixels(drawnPath(name, logicalSize, drawnScale));
    // The bytes are read in place, so they must be uncompressed and exactly four a pixel: 16x16 at
    // scale 2 needs 32 * 32 * 4 = 4096.
    const bool wasDrawn = pixels.isValid() && pixels.compressionAlgorithm() == QResource::NoCompression
        && pixels.size() == qint64(drawnSize.width()) * drawnSize.height() * 4;
    Q_ASSERT_X(wasDrawn, "Assets::drawn", "the picture is not in the build's list of drawn pictures");
    if (!wasDrawn)
        return {};
    // Refers to the pixels in the executable; the pixmap takes a copy.
    const QImage image(pixels.data(), drawnSize.width(), drawnSize.height(),
                       QImage::Format_ARGB32_Premultiplied);
    QPixmap pixmap = devicePixelRatio == drawnScale
        ? QPixmap::fromImage(image)
        : QPixmap::fromImage(
            image.scaled(logicalSize * devicePixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon Assets::drawnIcon(const QString &name, QSize logicalSize)
{
    QIcon icon;
    for (const qreal ratio : { 1.0, 2.0 })
        icon.addPixmap(drawn(name, logicalSize, ratio));
    return icon;
}
