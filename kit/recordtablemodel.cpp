#include "kit/recordtablemodel.h"

#include "core/replylimits.h"

#include <QFont>

RecordTableModel::RecordTableModel(QList<RecordColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{ }

void RecordTableModel::setRecords(const QJsonArray &records)
{
    beginResetModel();
    m_records.clear();
    m_records.reserve(records.size());
    for (const QJsonValue &record : records)
        m_records.append(record.toObject());
    endResetModel();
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

void RecordFilterModel::setMatcher(Matcher matcher)
{
    m_matcher = std::move(matcher);
    invalidateFilter();
}

bool RecordFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!m_matcher)
        return true;
    const auto *records = qobject_cast<const RecordTableModel *>(sourceModel());
    return records && m_matcher(records->record(sourceRow));
}

PageWindowModel::PageWindowModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{ }

void PageWindowModel::setWindow(int first, int count)
{
    // Filtered again even when the window is the same: after a new search the rows beneath have
    // moved, and rows once past the window, kept out when they were there, now fall inside it.
    m_first = first;
    m_count = count;
    invalidateFilter();
}

bool PageWindowModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return sourceRow >= m_first && sourceRow < m_first + m_count;
}
