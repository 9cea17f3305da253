/*
 * Shows one message at a time, styled by its tone, and hides it again through a single-shot timer
 * that each new message restarts.
 */
#include "workspace/settings/settingsmessage.h"

#include <QStyle>
#include <QTimer>

using namespace Qt::StringLiterals;

SettingsMessage::SettingsMessage(QWidget *parent)
    : QLabel(parent)
    , m_hide(new QTimer(this))
{
    setObjectName(u"settingsMessage"_s);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAccessibleName(u"Settings message"_s);
    m_hide->setSingleShot(true);
    m_hide->setInterval(shownMs);
    connect(m_hide, &QTimer::timeout, this, [this] {
        clear();
        hide();
    });
    hide();
}

void SettingsMessage::showSuccess(const QString &text)
{
    showMessage(text, "success");
}

void SettingsMessage::showError(const QString &text)
{
    showMessage(text, "error");
}

void SettingsMessage::showMessage(const QString &text, const char *tone)
{
    setProperty("tone", QString::fromLatin1(tone));
    // Qt does not reapply property selectors when a property changes, so the style is polished
    // again after the tone is set.
    style()->unpolish(this);
    style()->polish(this);
    setText(text);
    show();
    // Restarts a running countdown: a message shown at 3000 ms hides at 6500.
    m_hide->start();
}
