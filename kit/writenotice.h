#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

// The line a screen shows after a write: that it was kept on this computer and
// will be sent when the connection returns, or what a sent write did. It stays
// until the user closes it or the screen's next write replaces it.
class WriteNotice final : public QFrame
{
    Q_OBJECT

public:
    static QString queuedText();

    explicit WriteNotice(QWidget *parent = nullptr);

    void showQueued(const QString &text = queuedText());
    void showSent(const QString &text);
    void clear();
    QString text() const;
    bool isQueuedShown() const;

private:
    void showText(const QString &text, bool queued);

    QLabel *m_icon;
    QLabel *m_text;
    QToolButton *m_close;
};
