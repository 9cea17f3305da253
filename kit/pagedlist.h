#pragma once

#include "kit/listpane.h"
#include "kit/pagination.h"

#include <QWidget>

class PaginationBar;

// What every paged view of records shares: the loading, empty and content faces,
// the pagination bar under the content, and which page of what size is shown.
// A view says how many rows it has and shows the rows of a page.
class PagedList : public QWidget
{
    Q_OBJECT

public:
    // Rows a page holds; with options, the bar offers them in a "Rows:" chooser.
    void setPageSize(int size, const QList<int> &options = {});
    void showLoading();
    bool isLoading() const;
    bool isEmptyShown() const;
    int page() const { return m_page; }
    PaginationBar *paginationBar() const { return m_pagination; }

protected:
    // view is shown above the pagination bar while there are rows.
    PagedList(const ListPane::Texts &texts, QWidget *view, int pageSize, QWidget *parent);

    // Shows the page, kept in range; once loaded, the content or the empty face.
    void showPage(int page);
    // After the records came: leaves the loading face for the page shown.
    void showLoaded();
    virtual int rowCount() const = 0;
    virtual void showRows(Pagination::Slice rows) = 0;

private:
    PaginationBar *m_pagination;
    ListPane *m_pane;
    int m_page = 1;
    int m_pageSize;
};
