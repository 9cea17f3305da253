#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <functional>

class ListPaneFrame;
class PaginationBar;
class QTableWidget;

// A list of sessions or terms: a table of ten rows a page, each row ending with
// its activation. What a row shows comes from the filler the pane is made with.
class PeriodTablePane final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 10;

    struct Texts
    {
        QStringList columns; // the last one holds the activation
        QString loading;
        QString emptyTitle;
        QString emptyDescription;
    };
    // The texts of one row's cells before the status and the activation.
    using RowTexts = std::function<QStringList(const QJsonObject &record)>;

    PeriodTablePane(const Texts &texts, RowTexts rowTexts, QWidget *parent = nullptr);

    void showLoading();
    void setRecords(const QJsonArray &records);
    bool isLoading() const;
    QTableWidget *table() const { return m_table; }

Q_SIGNALS:
    void activateRequested(const QJsonObject &record);

private:
    void showPage(int page);

    RowTexts m_rowTexts;
    QTableWidget *m_table;
    PaginationBar *m_pagination;
    ListPaneFrame *m_frame;
    QJsonArray m_records;
    int m_page = 1;
};
