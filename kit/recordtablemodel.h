#pragma once

#include "kit/recordcolumn.h"

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QList>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <functional>

// A list of records as rows, with the cells its columns make of them. Lists of
// thousands of rows (students, transactions) stay cheap: a search or a page turn
// touches only the proxies in front of this model, and no widget exists per record.
class RecordTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    // What a search looks through in a record (a name, a number), worked out once per list: a
    // keystroke then compares its text with ready texts rather than reading each record's fields,
    // which a list of thousands searched as it is typed into cannot pay for.
    using SearchTexts = std::function<QStringList(const QJsonObject &record)>;

    explicit RecordTableModel(QList<RecordColumn> columns, QObject *parent = nullptr);

    void setSearchTexts(SearchTexts searchTexts);
    void setRecords(const QJsonArray &records);
    QJsonObject record(int row) const;
    // None without SearchTexts.
    QStringList searchTexts(int row) const { return m_searchTexts.value(row); }
    const RecordColumn &column(int column) const { return m_columns.at(column); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void workOutSearchTexts();

    QList<RecordColumn> m_columns;
    QList<QJsonObject> m_records;
    SearchTexts m_searchTextsOf;
    QList<QStringList> m_searchTexts;
};

// The records a screen's search and filters let through, in the model's order.
class RecordFilterModel final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using Matcher = std::function<bool(const QJsonObject &record)>;
    // A matcher given the record's search texts (RecordTableModel::SearchTexts) too.
    using TextMatcher = std::function<bool(const QJsonObject &record, const QStringList &searchTexts)>;

    explicit RecordFilterModel(QObject *parent = nullptr);
    // None lets every record through.
    void setMatcher(TextMatcher matcher);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    TextMatcher m_matcher;
};

// One page of what the filter lets through: its rows [first, first + count). The rows keep
// their place when the page shows other records (a search, a page turn): they change what they
// show rather than being removed and inserted, so a view keeps the widgets of their cells. Only
// the rows a shorter page no longer has are removed, and those a longer one needs are added.
class PageWindowModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    PageWindowModel(RecordTableModel *records, RecordFilterModel *filter, QObject *parent = nullptr);
    void setWindow(int first, int count);
    // The record model's row that row shows.
    int recordRow(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    RecordTableModel *m_records;
    RecordFilterModel *m_filter;
    QList<int> m_rows;
};
