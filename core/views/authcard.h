#pragma once

#include "kit/softshadow.h"

#include <QWidget>

class QFrame;
class QVBoxLayout;

// The frame both sign-in screens share: the lavender window ground and one
// centred white card with the product logo at its top.
class AuthCard final : public QWidget
{
    Q_OBJECT

public:
    explicit AuthCard(QWidget *parent = nullptr);

    QVBoxLayout *cardLayout() const { return m_cardLayout; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_cardLayout;
    QFrame *m_card;
    SoftShadow m_shadow;
};
