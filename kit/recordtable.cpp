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
    , m_window(new PageWindowModel(m_model, m_filter, this))
    , m_view(view)
{
    m_filter->setSourceModel(m_model);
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
    // A reset gives every section the header's mode again, and takes the rows' widgets.
    connect(m_window, &QAbstractItemModel::modelReset, this, [this] { m_fittedWidths.clear(); });
}

void RecordTable::setRecords(const QJsonArray &records)
{
    m_model->setRecords(records);
    showLoaded();
}

void RecordTable::setMatcher(RecordFilterModel::Matcher matcher)
{
    if (!matcher)
        setTextMatcher({});
    else
        setTextMatcher([matcher = std::move(matcher)](const QJsonObject &record, const QStringList &) {
            return matcher(record);
        });
}

void RecordTable::setSearchTexts(RecordTableModel::SearchTexts searchTexts)
{
    m_model->setSearchTexts(std::move(searchTexts));
}

void RecordTable::setTextMatcher(RecordFilterModel::TextMatcher matcher)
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
    return row >= 0 && row < m_window->rowCount() ? m_model->record(m_window->recordRow(row)) : QJsonObject();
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
    const QModelIndex chosen = m_view->currentIndex();
    const int chosenRecord = chosen.isValid() ? m_window->recordRow(chosen.row()) : -1;
    m_window->setWindow(int(rows.begin), int(rows.end - rows.begin));
    keepChosen(chosen.row(), chosenRecord);
    // Widgets only for the rows shown: a page of a long list costs what a short list does.
    bool made = false;
    for (int row = 0; row < m_window->rowCount(); ++row) {
        const QJsonObject record = recordShown(row);
        for (int column = 0; column < m_model->columnCount(); ++column) {
            const RecordColumn &cell = m_model->column(column);
            if (!cell.widget)
                continue;
            const QModelIndex index = m_window->index(row, column);
            QWidget *widget = m_view->indexWidget(index);
            if (!widget || !cell.rebind || !cell.rebind(widget, record)) {
                widget = cell.widget(record, m_view);
                m_view->setIndexWidget(index, widget);
                made = made || widget;
            }
            if (widget)
                RecordCell::bind(widget, record);
        }
    }
    if (made)
        orderTabs();
    fitWidgetColumns();
    fitHeight();
}

void RecordTable::orderTabs()
{
    QWidget *previous = nullptr;
    for (int row = 0; row < m_window->rowCount(); ++row) {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            QWidget *cell = m_view->indexWidget(m_window->index(row, column));
            if (!cell)
                continue;
            QList<QWidget *> inside = cell->findChildren<QWidget *>();
            inside.prepend(cell);
            for (QWidget *widget : std::as_const(inside)) {
                if (!(widget->focusPolicy() & Qt::TabFocus))
                    continue;
                if (previous)
                    QWidget::setTabOrder(previous, widget);
                previous = widget;
            }
        }
    }
}

void RecordTable::keepChosen(int row, int record)
{
    if (row < 0 || row >= m_window->rowCount() || m_window->recordRow(row) == record)
        return;
    // The row chosen shows another record now: the choice goes with its record, or goes.
    m_view->selectionModel()->clear();
    for (int shown = 0; shown < m_window->rowCount(); ++shown) {
        if (m_window->recordRow(shown) == record)
            m_view->setCurrentIndex(m_window->index(shown, 0));
    }
}

void RecordTable::showEvent(QShowEvent *event)
{
    PagedList::showEvent(event);
    m_fittedWidths.clear();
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
                // which the cell's layout learns only when asked again. A kept widget given new
                // texts tells the layouts above only once the layouts around the texts are redone.
                cell->ensurePolished();
                for (QLayout *inner : cell->findChildren<QLayout *>())
                    inner->activate();
                if (cell->layout())
                    cell->layout()->invalidate();
                width = std::max(width, cell->sizeHint().width());
            }
        }
        needed.append({ column, width });
    }
    // Laying the table out again costs more than the rest of a page: done only when a column's
    // widgets need another width.
    if (needed == m_fittedWidths)
        return;
    m_fittedWidths = needed;
    for (const auto &[column, width] : std::as_const(needed)) {
        // Set again too: a reset of the model gives every section the header's mode again.
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, width);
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
