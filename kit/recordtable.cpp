#include "kit/recordtable.h"

#include <QHeaderView>
#include <QLayout>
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
    // Text columns may narrow far (they elide) before a row's actions would be pushed out of view.
    m_view->horizontalHeader()->setMinimumSectionSize(32);
    // The page scrolls, not the table: it is always as tall as its rows.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    fitWidgetColumns();
    fitHeight();
}

void RecordTable::showEvent(QShowEvent *event)
{
    PagedList::showEvent(event);
    fitWidgetColumns();
}

void RecordTable::fitWidgetColumns()
{
    QHeaderView *header = m_view->horizontalHeader();
    QList<std::pair<int, int>> needed; // column, width of its widest widget
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (m_model->column(column).fitted)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        if (!m_model->column(column).widget)
            continue;
        int width = header->sectionSizeHint(column);
        for (int row = 0; row < m_window->rowCount(); ++row) {
            if (QWidget *cell = m_view->indexWidget(m_window->index(row, column))) {
                // Polished first: the style sheet's padding and bold text are part of its size,
                // which the cell's layout learns only when asked again.
                cell->ensurePolished();
                if (cell->layout())
                    cell->layout()->invalidate();
                width = std::max(width, cell->sizeHint().width());
            }
        }
        // Set each time: a reset of the model gives every section the header's mode again.
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, width);
        needed.append({ column, width });
    }
    m_view->doItemsLayout();
    // The style may keep a cell's widget inside a padding of the cell: the column grows by it.
    // Measured on the first row that has a widget in the column: rows may leave a cell empty.
    for (const auto &[column, width] : std::as_const(needed)) {
        const QWidget *cell = nullptr;
        for (int row = 0; row < m_window->rowCount() && !cell; ++row)
            cell = m_view->indexWidget(m_window->index(row, column));
        const int padding = cell ? header->sectionSize(column) - cell->width() : 0;
        if (padding > 0)
            header->resizeSection(column, width + padding);
    }
    m_view->doItemsLayout();
}

void RecordTable::fitHeight()
{
    const int header = m_view->horizontalHeader()->sizeHint().height();
    m_view->setFixedHeight(header + std::max(1, m_window->rowCount()) * rowHeight + 2 * m_view->frameWidth());
}
