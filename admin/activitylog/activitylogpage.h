#pragma once

#include "admin/activitylog/activitylogrules.h"
#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>

class ActivityDayView;
class ListPane;
class PaginationBar;
class QComboBox;
class QLabel;
class QLineEdit;
class SchoolStore;

// The school's audit trail: one page of the server's log at a time, filtered by module
// and outcome on the server, searched on the page shown, grouped by day. Read-only.
class ActivityLogPage final : public ScreenPage
{
    Q_OBJECT

public:
    ActivityLogPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent = nullptr);

    // Reads the page the filters name; showLoading puts the loading face up meanwhile.
    QCoro::Task<> reload(bool showLoading);

    const ActivityLogRules::Filters &filters() const { return m_filters; }
    ActivityDayView *dayView() const { return m_days; }
    ListPane *listPane() const { return m_pane; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *moduleChooser() const { return m_module; }
    QComboBox *statusChooser() const { return m_status; }
    PaginationBar *paginationBar() const { return m_pagination; }
    QLabel *totalLabel() const { return m_total; }

private:
    QWidget *makeFilterBar();
    void onFiltersChanged();
    void onPageChanged(int page);
    // Shows the loaded page through the search, grouped by day.
    void showEntries();

    ActivityLogRules::Filters m_filters;
    ListLoad m_load;
    // Only the latest read is shown: a slow reply to an older page never replaces it.
    quint64 m_readsStarted = 0;
    quint64 m_readsShown = 0;

    QLineEdit *m_search;
    QComboBox *m_module;
    QComboBox *m_status;
    QLabel *m_total;
    ListPane *m_pane;
    ActivityDayView *m_days;
    PaginationBar *m_pagination;
};
