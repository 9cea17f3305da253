#pragma once

#include <QFrame>

class QLabel;

// A rose banner with a warning sign and a message. With no message it is hidden
// and takes no space, so screens can keep one in their layout at all times.
class ErrorBanner final : public QFrame
{
    Q_OBJECT

public:
    explicit ErrorBanner(QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const;

private:
    QLabel *m_text;
};
