#pragma once

#include <QFrame>

// A card that acts as one big button: it highlights under the mouse, takes the
// keyboard focus and emits clicked() on a click, Space or Enter.
class ClickableCard final : public QFrame
{
    Q_OBJECT

public:
    explicit ClickableCard(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_pressed = false;
};
