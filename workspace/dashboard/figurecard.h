#pragma once

#include <QColor>
#include <QWidget>

class ClickableCard;
class QLabel;

// One of the dashboard's headline figures: an icon, what it counts, the figure,
// an optional tag and a line of explanation. The whole card opens a tab.
class FigureCard final : public QWidget
{
    Q_OBJECT

public:
    FigureCard(const QString &icon, const QColor &accent, const QString &title, const QString &caption,
               QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setTag(const QString &tag);
    QString value() const;
    QString tag() const;

Q_SIGNALS:
    void clicked();

private:
    ClickableCard *m_card;
    QLabel *m_value;
    QLabel *m_tag;
};
