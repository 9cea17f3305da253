#pragma once

#include <QFrame>

class QLabel;

// A banner of the sign-in screens: an icon and a line of text, amber for the
// offline notice and rose for errors. Hidden while it has no text.
class AuthNotice final : public QFrame
{
    Q_OBJECT

public:
    enum class Tone { Offline, Error };

    // drawnIcon names one of the pictures drawn at build time at 18×18 (see Assets::drawn).
    AuthNotice(Tone tone, const QString &drawnIcon, QWidget *parent = nullptr);

    void setText(const QString &richText);
    QString text() const;

protected:
    // The card sizes itself by its widgets' hints, which do not count wrapped lines:
    // the notice asks for the height its text needs at its width.
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_text;
};
