#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

class QTimer;

// Covers the window while the offline cache and the saved session are being
// restored: the loader logo gently pulsing, three bouncing dots, and a line of text.
class LoadingGate final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString message = QStringLiteral("Unlocking Secure Session...");

    explicit LoadingGate(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointF centre() const;
    double dotsTop() const;
    QRect animatedArea() const;

    QPixmap m_logo;
    QTimer *m_frames;
    QElapsedTimer m_clock;
};
