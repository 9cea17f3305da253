#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

class QPushButton;
class QVariantAnimation;

// Turns a button into its busy form while work runs: disabled, a turning arc as
// its icon and a busy text; stop() gives back the text and icon it had.
class ButtonSpinner final : public QObject
{
    Q_OBJECT

public:
    explicit ButtonSpinner(QPushButton *button);

    void start(const QString &busyText);
    void stop();
    bool isRunning() const;

private:
    void drawFrame(int angle);

    QPointer<QPushButton> m_button;
    QVariantAnimation *m_rotation;
    QString m_idleText;
    QIcon m_idleIcon;
};
