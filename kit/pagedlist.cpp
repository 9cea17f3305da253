/*
 * Keeps the current page and page size and sends page changes through showPage(), which clamps the
 * page, has the subclass show that slice and then updates the bar. The bar's pageChanged signal
 * leads back to the same method, so rows and bar stay in step.
 */
#include "kit/pagedlist.h"

#include "kit/paginationbar.h"

#include <QVBoxLayout>

PagedList::PagedList(const ListPane::Texts &texts, QWidget *view, int pageSize, QWidget *parent)
    : QWidget(parent)
    , m_pageSize(pageSize)
{
    auto *content = new QWidget(this);
    view->setParent(content);
    m_pagination = new PaginationBar(content);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    contentLayout->addWidget(view);
    contentLayout->addWidget(m_pagination);
    contentLayout->addStretch();

    m_pane = new ListPane(texts, content, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pane);
    connect(m_pagination, &PaginationBar::pageSizeChanged, this, [this](int size) { m_pageSize = size; });
    connect(m_pagination, &PaginationBar::pageChanged, this, &PagedList::showPage);
    // showPage() cannot be used here: rowCount() and showRows() are pure virtual and the subclass
    // is not built yet.
    showLoading();
}

void PagedList::setPageSize(int size, const QList<int> &options)
{
    m_pageSize = size;
    showPage(1);
    if (!options.isEmpty())
        m_pagination->setPageSizeOptions(options);
}

void PagedList::showLoading()
{
    m_pane->showLoading();
}

bool PagedList::isLoading() const
{
    return m_pane->isLoading();
}

bool PagedList::isEmptyShown() const
{
    return m_pane->isEmptyShown();
}

void PagedList::showPage(int page)
{
    const int total = rowCount();
    // The page count does not depend on page, so it can be asked for before clamping: 25 rows at
    // 10 a page give 3, and page 7 becomes 3.
    const int pageCount = Pagination::window(page, total, m_pageSize).pageCount;
    m_page = std::clamp(page, 1, pageCount);
    showRows(Pagination::slice(m_page, m_pageSize, total));
    m_pagination->setState(m_page, total, m_pageSize);
    if (!isLoading())
        m_pane->showContent(total > 0);
}

void PagedList::showLoaded()
{
    // showPage() leaves the face alone while loading, so the loading face has to go first;
    // showPage() then picks content or empty.
    m_pane->showContent(true);
    showPage(m_page);
}
