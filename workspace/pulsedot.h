#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A small dot with a ring that swells and fades, to show a live connection.
class PulseDot final : public QWidget
{
    Q_OBJECT

public:
    explicit PulseDot(const QColor &color, QWidget *parent = nullptr);

    QSize sizeHint() const override { return { 14, 14 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QVariantAnimation *m_pulse;
    qreal m_phase = 0;
};
