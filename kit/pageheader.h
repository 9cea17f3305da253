#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;

// The white header card of a screen: icon tile, title with an optional badge,
// subtitle, and the screen's action buttons on the right, or under the title when
// the window is too narrow for both.
class PageHeader final : public QFrame
{
    Q_OBJECT

public:
    PageHeader(const QString &icon, const QString &title, const QString &subtitle = {},
               QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setBadge(const QString &badge);
    void setSubtitle(const QString &subtitle);
    void addAction(QWidget *action);
    // Whether the actions have moved to their own row under the title.
    bool actionsBelowTitle() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The subtitle wraps, but below this it would read a word a line.
    static constexpr int MinimumSubtitleWidth = 260;
    // More than a scroll bar takes: the room the actions need before they come back up.
    static constexpr int ReturnMargin = 32;

    int widthBesideTitle() const;
    void placeActions();

    QLabel *m_title;
    QLabel *m_badge;
    QLabel *m_subtitle;
    QHBoxLayout *m_topRow;
    QHBoxLayout *m_lowerRow;
    QWidget *m_actionsBox;
    QHBoxLayout *m_actions;
    int m_widthBesideTitle = 0;
};
