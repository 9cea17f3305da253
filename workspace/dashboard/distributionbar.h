#pragma once

#include <QWidget>

// A rounded track filled to a share of its width.
class DistributionBar final : public QWidget
{
    Q_OBJECT

public:
    explicit DistributionBar(double percent, QWidget *parent = nullptr);

    double percent() const { return m_percent; }
    QSize sizeHint() const override { return { 200, 10 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_percent;
};
