#pragma once

#include "kit/recordcolumn.h"

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QList>
#include <QSortFilterProxyModel>

#include <functional>

// A list of records as rows, with the cells its columns make of them. Lists of
// thousands of rows (students, transactions) stay cheap: a search or a page turn
// touches only the proxies in front of this model, and no widget exists per record.
class RecordTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordTableModel(QList<RecordColumn> columns, QObject *parent = nullptr);

    void setRecords(const QJsonArray &records);
    QJsonObject record(int row) const;
    const RecordColumn &column(int column) const { return m_columns.at(column); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<RecordColumn> m_columns;
    QList<QJsonObject> m_records;
};

// The records a screen's search and filters let through, in the model's order.
class RecordFilterModel final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using Matcher = std::function<bool(const QJsonObject &record)>;

    explicit RecordFilterModel(QObject *parent = nullptr);
    // None lets every record through.
    void setMatcher(Matcher matcher);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    Matcher m_matcher;
};

// One page of the rows in front of it: rows [first, first + count).
class PageWindowModel final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit PageWindowModel(QObject *parent = nullptr);
    void setWindow(int first, int count);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_first = 0;
    int m_count = 0;
};
