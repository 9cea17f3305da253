#pragma once

#include <QFrame>
#include <QList>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The bar under every paged table: "Showing x to y of z entries", an optional
// rows-per-page chooser, and the first/previous/numbers/next/last buttons.
class PaginationBar final : public QFrame
{
    Q_OBJECT

public:
    explicit PaginationBar(QWidget *parent = nullptr);

    void setState(int page, int totalItems, int pageSize);
    // Shows the "Rows:" chooser; choosing a size emits pageSizeChanged, then pageChanged(1).
    void setPageSizeOptions(const QList<int> &options);

    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }

Q_SIGNALS:
    void pageChanged(int page);
    void pageSizeChanged(int size);

private:
    QToolButton *makeArrow(const QString &glyph, const QString &title);
    void rebuild();
    // The number button at position in the bar's row of numbers, made the first time.
    QToolButton *numberButton(qsizetype position);

    int m_page = 1;
    int m_totalItems = 0;
    int m_pageSize = 10;
    QLabel *m_summary;
    QLabel *m_rowsLabel;
    QComboBox *m_sizeChooser;
    QToolButton *m_first;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_last;
    QHBoxLayout *m_numbers;
    QList<QToolButton *> m_numberButtons;
    QList<QLabel *> m_ellipses;
};
