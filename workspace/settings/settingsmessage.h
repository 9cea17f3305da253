#pragma once

#include <QLabel>

class QTimer;

// The one message line of the settings screen: a success in green or an error in rose.
// Each message replaces the one before and stays 3.5 seconds from its own display.
class SettingsMessage final : public QLabel
{
    Q_OBJECT

public:
    static constexpr int shownMs = 3500;

    explicit SettingsMessage(QWidget *parent = nullptr);

    void showSuccess(const QString &text);
    void showError(const QString &text);

private:
    void showMessage(const QString &text, const char *tone);

    QTimer *m_hide;
};
