#pragma once

#include <QWidget>

class QVBoxLayout;

// The frame both sign-in screens share: the lavender window ground and one
// centred white card with the product logo at its top.
class AuthCard final : public QWidget
{
    Q_OBJECT

public:
    explicit AuthCard(QWidget *parent = nullptr);

    QVBoxLayout *cardLayout() const { return m_cardLayout; }

private:
    QVBoxLayout *m_cardLayout;
};
