#pragma once

#include <QWidget>

class QVariantAnimation;

// A turning arc with a label under it, centred, while a list loads.
class LoadingIndicator final : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingIndicator(const QString &label = QStringLiteral("Loading…"), QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_label;
    QVariantAnimation *m_rotation;
    int m_angle = 0;
};
