#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

// The row of summary cards above a finance list: a title, a figure and, where the page has
// them, a caption under it. The words wrap on a narrow or scaled screen, so that the cards never
// make the page wider than the window.
class FigureRow final : public QWidget
{
    Q_OBJECT

public:
    FigureRow(const QStringList &titles, bool captions, QWidget *parent = nullptr);

    void setFigure(qsizetype card, const QString &figure, const QString &caption = {});
    // The figures, as shown.
    QStringList figures() const;

private:
    QList<QLabel *> m_figures;
    QList<QLabel *> m_captions;
};
