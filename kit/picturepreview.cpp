/*
 * Loads a picture asynchronously and draws it into a square at the screen's pixel ratio.
 * showPictureAt() first clears the old picture, so draw() falls back to the icon, and stores the
 * new one only if the fetch succeeds and is still wanted.
 */
#include "kit/picturepreview.h"

#include "core/picturedownload.h"
#include "kit/crisppixmaplabel.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

PicturePreview::PicturePreview(const QIcon &fallback, int side, QWidget *parent)
    : QWidget(parent)
    , m_fallback(fallback)
    , m_side(side)
{
    setFixedSize(side, side);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new CrispPixmapLabel([this](qreal ratio) { return draw(ratio); }, this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFixedSize(side, side);
    layout->addWidget(m_label);
}

QCoro::Task<> PicturePreview::showPictureAt(ApiClient &api, QString address)
{
    // The widget may be destroyed while the fetch is suspended, so self is tested before any
    // member is read again. The address is taken by value to outlive the caller's string.
    QPointer<PicturePreview> self(this);
    m_address = address;
    showPicture({});
    if (address.isEmpty())
        co_return;
    auto fetching = PictureDownload::fetch(api, address);
    const Result<QByteArray, QString> bytes = co_await fetching;
    // A later address may have been asked for while this one loaded.
    if (!self || m_address != address || !bytes)
        co_return;
    // Bytes that cannot be decoded give a null image, which draw() shows as the fallback icon.
    showPicture(QImage::fromData(bytes.value()));
}

void PicturePreview::showPicture(QImage picture)
{
    m_picture = std::move(picture);
    m_label->setPainter([this](qreal ratio) { return draw(ratio); });
}

QPixmap PicturePreview::draw(qreal devicePixelRatio) const
{
    // The icon takes two thirds of the side: 32 for a side of 48.
    if (m_picture.isNull())
        return m_fallback.pixmap(QSize(m_side, m_side) * 2 / 3, devicePixelRatio);
    // Fitted whole and centred, so a wide logo is never cut.
    const int pixels = qRound(m_side * devicePixelRatio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // At side 48 and ratio 1.5 the square is 72 pixels; a 200 x 100 picture becomes 72 x 36, drawn
    // at (0, 18).
    const QImage fitted = m_picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((pixels - fitted.width()) / 2, (pixels - fitted.height()) / 2, fitted);
    painter.end();
    // Set only after painting, so that the coordinates above count physical pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
