/*
 * Holds a list of JSON records as table rows and narrows it in two steps without copying a cell.
 * The record model keeps the records and, under the same row numbers, the search texts worked out
 * from them; the filter proxy puts both to a matcher to decide which rows pass. The page window
 * stores only record row numbers, taken through the filter, and asks the record model for each
 * cell. It empties itself when the records are reset, but does not listen to the filter, so
 * setWindow() has to be called after new records and after a changed matcher.
 */
#include "kit/recordtablemodel.h"

#include "core/replylimits.h"

#include <QFont>

RecordTableModel::RecordTableModel(QList<RecordColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{ }

// Works either side of setRecords(): records already held get their texts at once, later ones as
// they come. Nothing is signalled here, so rows already filtered are not matched again by this
// call.
void RecordTableModel::setSearchTexts(SearchTexts searchTexts)
{
    m_searchTextsOf = std::move(searchTexts);
    workOutSearchTexts();
}

void RecordTableModel::setRecords(const QJsonArray &records)
{
    beginResetModel();
    m_records.clear();
    m_records.reserve(records.size());
    // A value that is not an object becomes an empty record rather than being skipped, so row
    // numbers stay equal to positions in the array.
    for (const QJsonValue &record : records)
        m_records.append(record.toObject());
    // Done before the reset ends: whoever filters on modelReset must find texts that belong to the
    // new records.
    workOutSearchTexts();
    endResetModel();
}

void RecordTableModel::workOutSearchTexts()
{
    m_searchTexts.clear();
    if (!m_searchTextsOf)
        return;
    m_searchTexts.reserve(m_records.size());
    for (const QJsonObject &record : std::as_const(m_records))
        m_searchTexts.append(m_searchTextsOf(record));
}

QJsonObject RecordTableModel::record(int row) const
{
    return row >= 0 && row < m_records.size() ? m_records.at(row) : QJsonObject();
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size() || index.column() >= m_columns.size())
        return {};
    const RecordColumn &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // A cell with a widget shows only the widget; its text would show through behind it.
        if (column.widget || !column.text)
            return {};
        // A name of megabytes would be laid out whole before the view elides it, at every paint.
        return ReplyLimits::boundedLabel(column.text(m_records.at(index.row())));
    case Qt::FontRole:
        if (column.emphasised) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

RecordFilterModel::RecordFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{ }

void RecordFilterModel::setMatcher(TextMatcher matcher)
{
    // The proxy keeps its earlier verdicts until told otherwise, hence the invalidation after each
    // swap.
    m_matcher = std::move(matcher);
    invalidateFilter();
}

bool RecordFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!m_matcher)
        return true;
    const auto *records = qobject_cast<const RecordTableModel *>(sourceModel());
    return records && m_matcher(records->record(sourceRow), records->searchTexts(sourceRow));
}

PageWindowModel::PageWindowModel(RecordTableModel *records, RecordFilterModel *filter, QObject *parent)
    : QAbstractTableModel(parent)
    , m_records(records)
    , m_filter(filter)
{
    // New records are another list: the page is shown again from nothing.
    connect(records, &QAbstractItemModel::modelAboutToBeReset, this, &PageWindowModel::beginResetModel);
    // The row numbers point into the old list, so they are dropped inside the reset; the page then
    // stays empty until the next setWindow().
    connect(records, &QAbstractItemModel::modelReset, this, [this] {
        m_rows.clear();
        endResetModel();
    });
}

void PageWindowModel::setWindow(int first, int count)
{
    QList<int> rows;
    // Clipped to what the filter has: first 20 and count 10 over 25 rows give rows 20 to 24, and a
    // first past the end gives an empty page.
    for (int row = first; row < std::min(first + count, m_filter->rowCount()); ++row)
        rows.append(m_filter->mapToSource(m_filter->index(row, 0)).row());
    // Shrink, then change, then grow, so that each signal fits the row count views see at that
    // moment. Going from records 4, 5, 6, 7 to 4, 8, 9 removes row 3 and then reports rows 1 to 2
    // as changed.
    if (rows.size() < m_rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(m_rows.size()) - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
    }
    int firstChanged = -1;
    int lastChanged = -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row) != rows.at(row)) {
            m_rows[row] = rows.at(row);
            firstChanged = firstChanged < 0 ? row : firstChanged;
            lastChanged = row;
        }
    }
    // One range covers the first to the last changed row, so unchanged rows between them are
    // reported too.
    if (firstChanged >= 0)
        Q_EMIT dataChanged(index(firstChanged, 0), index(lastChanged, columnCount() - 1));
    if (rows.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(rows.size()) - 1);
        // The leading rows are equal by now, so taking the whole list only adds the tail just
        // announced.
        m_rows = std::move(rows);
        endInsertRows();
    }
}

int PageWindowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PageWindowModel::columnCount(const QModelIndex &parent) const
{
    return m_records->columnCount(parent);
}

QVariant PageWindowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    return m_records->data(m_records->index(m_rows.at(index.row()), index.column()), role);
}

QVariant PageWindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_records->headerData(section, orientation, role);
}
