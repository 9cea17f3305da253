#pragma once

#include <QJsonArray>
#include <QWidget>

class ListPaneFrame;
class PaginationBar;
class QGridLayout;

// The school's sections as cards, eight a page unless the user picks 4 or 16.
class SectionsPane final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int defaultPageSize = 8;
    static inline const QList<int> pageSizes { 4, 8, 16 };

    explicit SectionsPane(QWidget *parent = nullptr);

    void showLoading();
    void setSections(const QJsonArray &sections);
    bool isLoading() const;
    // The cards of the page shown, in order.
    QList<QWidget *> cards() const;

private:
    void showPage(int page);
    QWidget *makeCard(const QJsonObject &section);

    QWidget *m_grid;
    QGridLayout *m_cards;
    PaginationBar *m_pagination;
    ListPaneFrame *m_frame;
    QJsonArray m_sections;
    int m_page = 1;
    int m_pageSize = defaultPageSize;
};
