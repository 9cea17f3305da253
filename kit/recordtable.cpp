#include "kit/recordtable.h"

#include <QHeaderView>
#include <QTableView>

namespace {
constexpr int rowHeight = 48;
}

RecordTable::RecordTable(const ListPane::Texts &texts, QList<RecordColumn> columns, QWidget *parent)
    : RecordTable(texts, std::move(columns), new QTableView, parent)
{ }

RecordTable::RecordTable(const ListPane::Texts &texts, QList<RecordColumn> columns, QTableView *view,
                         QWidget *parent)
    : PagedList(texts, view, Pagination::defaultPageSizes.constFirst(), parent)
    , m_model(new RecordTableModel(std::move(columns), this))
    , m_filter(new RecordFilterModel(this))
    , m_window(new PageWindowModel(this))
    , m_view(view)
{
    m_filter->setSourceModel(m_model);
    m_window->setSourceModel(m_filter);
    m_view->setModel(m_window);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->verticalHeader()->setVisible(false);
    m_view->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->horizontalHeader()->setHighlightSections(false);
    // The page scrolls, not the table: it is always as tall as its rows.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Pills and row actions keep the width they need, however many columns there are and
    // however narrow the window; the text columns share the rest and elide.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (m_model->column(column).widget)
            m_view->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

void RecordTable::setRecords(const QJsonArray &records)
{
    m_model->setRecords(records);
    showLoaded();
}

void RecordTable::setMatcher(RecordFilterModel::Matcher matcher)
{
    m_filter->setMatcher(std::move(matcher));
    showPage(1);
}

int RecordTable::rowsShown() const
{
    return m_window->rowCount();
}

QJsonObject RecordTable::recordShown(int row) const
{
    const QModelIndex shown = m_window->index(row, 0);
    return m_model->record(m_filter->mapToSource(m_window->mapToSource(shown)).row());
}

QString RecordTable::textShown(int row, int column) const
{
    return m_window->index(row, column).data().toString();
}

QWidget *RecordTable::widgetShown(int row, int column) const
{
    return m_view->indexWidget(m_window->index(row, column));
}

int RecordTable::rowCount() const
{
    return m_filter->rowCount();
}

void RecordTable::showRows(Pagination::Slice rows)
{
    m_window->setWindow(int(rows.begin), int(rows.end - rows.begin));
    // Widgets only for the rows shown: a page of a long list costs what a short list does.
    for (int row = 0; row < m_window->rowCount(); ++row) {
        const QJsonObject record = recordShown(row);
        for (int column = 0; column < m_model->columnCount(); ++column) {
            if (const auto &makeWidget = m_model->column(column).widget)
                m_view->setIndexWidget(m_window->index(row, column), makeWidget(record, m_view));
        }
    }
    fitHeight();
}

void RecordTable::fitHeight()
{
    const int header = m_view->horizontalHeader()->sizeHint().height();
    m_view->setFixedHeight(header + std::max(1, m_window->rowCount()) * rowHeight + 2 * m_view->frameWidth());
}
