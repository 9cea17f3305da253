#pragma once

#include "kit/pagedlist.h"
#include "kit/recordtablemodel.h"

#include <QJsonArray>

class QTableView;

// A paged table of records. The whole list stays in the model; searching and paging
// go through the proxies, and only the rows of the page shown get the widgets their
// columns ask for. A row keeps its widgets when it comes to show another record, in the
// columns that can show it (RecordColumn::rebind).
class RecordTable final : public PagedList
{
    Q_OBJECT

public:
    RecordTable(const ListPane::Texts &texts, QList<RecordColumn> columns, QWidget *parent = nullptr);

    void setRecords(const QJsonArray &records);
    // A changed search or filter goes back to the first page.
    void setMatcher(RecordFilterModel::Matcher matcher);
    // A list searched as it is typed into says once, before its records come, what its search
    // looks through in each record; its matcher is then given those texts.
    void setSearchTexts(RecordTableModel::SearchTexts searchTexts);
    void setTextMatcher(RecordFilterModel::TextMatcher matcher);

    // Rows on the page shown, and what each shows.
    int rowsShown() const;
    QJsonObject recordShown(int row) const;
    QString textShown(int row, int column) const;
    QWidget *widgetShown(int row, int column) const;
    QTableView *view() const { return m_view; }

private:
    RecordTable(const ListPane::Texts &texts, QList<RecordColumn> columns, QTableView *view, QWidget *parent);
    int rowCount() const override;
    void showRows(Pagination::Slice rows) override;
    // A table filled while hidden (a pane not chosen yet) is styled only when it shows.
    void showEvent(QShowEvent *event) override;
    // The row that was chosen showed record: if it shows another now, the choice follows the
    // record within the page, as it would a row that moved, or is cleared.
    void keepChosen(int row, int record);
    // Tab goes through the rows' widgets in the order of the rows. A widget made for a row among
    // rows that kept theirs would otherwise come after them all.
    void orderTabs();
    void fitHeight();
    // Pills and row actions keep the width their widgets need, styled as shown, however
    // many columns there are and however narrow the window; the text columns share the
    // rest and elide.
    void fitWidgetColumns();

    RecordTableModel *m_model;
    RecordFilterModel *m_filter;
    PageWindowModel *m_window;
    QTableView *m_view;
    // The widths the widget columns were last given for their widgets (column, width).
    QList<std::pair<int, int>> m_fittedWidths;
};
