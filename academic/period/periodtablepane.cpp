/*
 * Keeps the full list of records and draws one page of it into a table. New records and page
 * changes both end in showPage(), which corrects the page number, rebuilds the rows, resizes the
 * table, updates the pagination bar and then leaves the loading face. Activation is only announced
 * through a signal that carries the row's record; the pane changes nothing itself.
 */
#include "academic/period/periodtablepane.h"

#include "academic/period/listpaneframe.h"
#include "academic/period/periodcells.h"
#include "academic/period/periodtable.h"
#include "kit/pagination.h"
#include "kit/paginationbar.h"

#include <QTableWidget>
#include <QVBoxLayout>

PeriodTablePane::PeriodTablePane(const Texts &texts, RowTexts rowTexts, QWidget *parent)
    : QWidget(parent)
    , m_rowTexts(std::move(rowTexts))
{
    auto *content = new QWidget(this);
    m_table = PeriodTable::make(texts.columns, content);
    m_pagination = new PaginationBar(content);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    contentLayout->addWidget(m_table);
    contentLayout->addWidget(m_pagination);
    contentLayout->addStretch();

    // The content is handed to the frame, which then decides whether the table or one of its other
    // faces is visible.
    m_frame = new ListPaneFrame(texts.loading, texts.emptyTitle, texts.emptyDescription, content, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    connect(m_pagination, &PaginationBar::pageChanged, this, &PeriodTablePane::showPage);
    showLoading();
}

void PeriodTablePane::showLoading()
{
    m_frame->showLoading();
}

bool PeriodTablePane::isLoading() const
{
    return m_frame->isLoading();
}

void PeriodTablePane::setRecords(const QJsonArray &records)
{
    m_records = records;
    // The current page is kept across a reload. If the user is on page 3 of 23 records and 12 come
    // back, showPage() moves to page 2.
    showPage(m_page);
}

void PeriodTablePane::showPage(int page)
{
    const int pageCount = Pagination::window(page, int(m_records.size()), pageSize).pageCount;
    // std::clamp needs a page count of at least 1, for an empty list too.
    m_page = std::clamp(page, 1, pageCount);
    const Pagination::Slice slice = Pagination::slice(m_page, pageSize, m_records.size());
    // The last two columns are reserved for widgets. With six columns, texts go into 0 to 3, the
    // status into 4 and the activation into 5.
    const int statusColumn = m_table->columnCount() - 2;
    m_table->setRowCount(int(slice.end - slice.begin));
    for (qsizetype index = slice.begin; index < slice.end; ++index) {
        const QJsonObject record = m_records.at(index).toObject();
        // The slice counts through all records while table rows start at 0: on page 3 record 20
        // goes into row 0.
        const int row = int(index - slice.begin);
        const QStringList texts = m_rowTexts(record);
        for (int column = 0; column < statusColumn && column < texts.size(); ++column)
            PeriodTable::setText(m_table, row, column, texts.at(column), column == 0);
        // The table owns its cell widgets and deletes the earlier one when a cell is set again, so
        // turning pages does not pile them up.
        m_table->setCellWidget(row, statusColumn, PeriodCells::statusPill(record, m_table));
        m_table->setCellWidget(row, statusColumn + 1,
                               PeriodCells::activationCell(
                                   record, [this, record] { Q_EMIT activateRequested(record); }, m_table));
    }
    PeriodTable::fitHeight(m_table);
    m_pagination->setState(m_page, int(m_records.size()), pageSize);
    m_frame->showContent(!m_records.isEmpty());
}
