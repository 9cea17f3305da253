#pragma once

#include <QCoroTask>
#include <QIcon>
#include <QImage>
#include <QWidget>

class ApiClient;
class CrispPixmapLabel;

// A picture the school's server keeps (a staff member's picture, the school's logo), fitted
// into a square: the fallback icon while none is known, while it loads, or when it cannot be
// fetched or read.
class PicturePreview final : public QWidget
{
    Q_OBJECT

public:
    PicturePreview(const QIcon &fallback, int side, QWidget *parent = nullptr);

    QCoro::Task<> showPictureAt(ApiClient &api, QString address);
    bool showsPicture() const { return !m_picture.isNull(); }

private:
    void showPicture(QImage picture);
    QPixmap draw(qreal devicePixelRatio) const;

    QIcon m_fallback;
    int m_side;
    QImage m_picture;
    QString m_address;
    CrispPixmapLabel *m_label;
};
