#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;

// The white header card of a screen: icon tile, title with an optional badge,
// subtitle, and the screen's action buttons on the right.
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

private:
    QLabel *m_title;
    QLabel *m_badge;
    QLabel *m_subtitle;
    QHBoxLayout *m_actions;
};
