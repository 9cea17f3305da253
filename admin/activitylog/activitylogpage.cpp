/*
 * Shows one page of the server's activity log at a time. A changed module, outcome or page number
 * is stored in m_filters and read through reload, which leaves the answer in m_load; typing in the
 * search only runs showEntries again over the records already loaded. Two counters tie these paths
 * together: m_readsStarted numbers the reads and m_readsShown is the last one displayed, so a late
 * answer is dropped and a search typed during a read does not end its loading face.
 */
#include "admin/activitylog/activitylogpage.h"

#include "admin/activitylog/activitydayview.h"
#include "admin/adminstyle.h"
#include "kit/errorbanner.h"
#include "kit/listpane.h"
#include "kit/listrefresh.h"
#include "kit/offlinenotice.h"
#include "kit/pageshell.h"
#include "kit/pagination.h"
#include "kit/paginationbar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ActivityLogPage::ActivityLogPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent)
    : ScreenPage(api, queue,
                 { u"◷"_s, u"School Audit & Activity Logs"_s,
                   u"Chronological security audit trail of staff actions and system events"_s },
                 parent)
{
    setObjectName(u"activityLogPage"_s);
    setStyleSheet(AdminStyle::sheet(u"activitylog"_s));
    QPushButton *refresh = addRefreshAction(u"refreshAudit"_s, u"Refresh Audit"_s);
    shell()->addWidget(makeFilterBar());
    addErrorBanner();
    addOfflineNotice();

    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    m_days = new ActivityDayView(content);
    contentLayout->addWidget(m_days);
    m_pane = new ListPane({ u"Loading activity logs…"_s, u"No activities match your criteria"_s,
                            u"Try resetting search query or module filters"_s },
                          content, this);
    shell()->addWidget(m_pane);
    m_pagination = new PaginationBar(this);
    m_pagination->setPageSizeOptions(Pagination::defaultPageSizes);
    m_pagination->setState(1, 0, m_filters.pageSize);
    shell()->addWidget(m_pagination);
    shell()->contentLayout()->addStretch();

    connect(refresh, &QPushButton::clicked, this, [this] { reload(false); });
    // Only stores the size; the next reload, such as the one pageChanged starts, takes it from
    // m_filters.
    connect(m_pagination, &PaginationBar::pageSizeChanged, this,
            [this](int size) { m_filters.pageSize = size; });
    connect(m_pagination, &PaginationBar::pageChanged, this, &ActivityLogPage::onPageChanged);
    auto *refreshing = new ListRefresh(queue, school, { ActivityLogRules::pageRequest({}).path }, this);
    connect(refreshing, &ListRefresh::reloadWanted, this, [this] { reload(false); });
    // Comes last because a QCoro task runs at once up to its first suspension, and by then reload
    // has used the error banner and the pane.
    reload(true);
}

QWidget *ActivityLogPage::makeFilterBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(u"filterBar"_s);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(u"activitySearch"_s);
    m_search->setPlaceholderText(u"Search actions or staff name..."_s);
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(u"Search the page shown"_s);
    layout->addWidget(m_search, 2);

    m_module = new QComboBox(bar);
    m_module->setObjectName(u"moduleFilter"_s);
    m_module->setAccessibleName(u"Module"_s);
    m_module->addItem(u"All Modules"_s, u"all"_s);
    // The item data keeps the raw value, since onFiltersChanged copies the data, not the text
    // shown, into the filters.
    for (const QString &value : ActivityLogRules::moduleValues())
        m_module->addItem(ActivityLogRules::withBlanks(value), value);
    layout->addWidget(m_module, 1);

    m_status = new QComboBox(bar);
    m_status->setObjectName(u"statusFilter"_s);
    m_status->setAccessibleName(u"Outcome"_s);
    m_status->addItem(u"All Statuses"_s, u"all"_s);
    m_status->addItem(u"Successful"_s, u"success"_s);
    m_status->addItem(u"Failed"_s, u"failed"_s);
    layout->addWidget(m_status, 1);

    m_total = new QLabel(ActivityLogRules::totalText(0), bar);
    m_total->setObjectName(u"activityTotal"_s);
    layout->addWidget(m_total, 0, Qt::AlignRight);

    // Connected after the items are in: the first addItem moves the index from -1 to 0 and emits
    // currentIndexChanged, which would start a reload before the constructor has made m_pane.
    connect(m_search, &QLineEdit::textChanged, this, &ActivityLogPage::showEntries);
    connect(m_module, &QComboBox::currentIndexChanged, this, &ActivityLogPage::onFiltersChanged);
    connect(m_status, &QComboBox::currentIndexChanged, this, &ActivityLogPage::onFiltersChanged);
    return bar;
}

void ActivityLogPage::onFiltersChanged()
{
    m_filters.module = m_module->currentData().toString();
    m_filters.status = m_status->currentData().toString();
    // The old page may lie past the end of the new result: at 10 entries a page, a filter that
    // matches 12 has no page 5.
    m_filters.page = 1;
    reload(true);
}

void ActivityLogPage::onPageChanged(int page)
{
    m_filters.page = page;
    reload(true);
}

QCoro::Task<> ActivityLogPage::reload(bool showLoading)
{
    const LoadRunning running(this);
    // If read 4 is still waiting when read 5 starts, the answer to 4 finds m_readsStarted at 5 and
    // is dropped, whichever arrives first.
    const quint64 read = ++m_readsStarted;
    errorBanner()->setMessage({});
    showRefreshing(true);
    if (showLoading)
        m_pane->showLoading();
    auto reading = loadList(api(), ActivityLogRules::pageRequest(m_filters));
    ListLoad load = co_await reading;
    // screenGone is tested first, because the members of a destroyed page must not be touched. A
    // superseded read also leaves the refreshing state alone, for the latest read to clear.
    if (running.screenGone() || read != m_readsStarted)
        co_return;
    // Must precede showEntries, which takes the loading face down only when both counters agree.
    m_readsShown = read;
    showRefreshing(false);
    m_load = std::move(load);
    errorBanner()->setMessage(m_load.error);
    offlineNotice()->showFor(m_load.fromOfflineCache, m_load.cachedAt);
    const qint64 total = ActivityLogRules::totalOf(m_load);
    m_total->setText(ActivityLogRules::totalText(total));
    m_pagination->setState(m_filters.page, int(total), m_filters.pageSize);
    showEntries();
}

void ActivityLogPage::showEntries()
{
    QJsonArray shown;
    for (const QJsonValue &entry : std::as_const(m_load.records)) {
        if (ActivityLogRules::matchesSearch(entry.toObject(), m_search->text()))
            shown.append(entry);
    }
    m_days->showGroups(ActivityLogRules::groupByDay(shown, QDate::currentDate()));
    // While the page the filters name is still coming, the loading face stays.
    if (m_readsShown == m_readsStarted)
        m_pane->showContent(!shown.isEmpty());
}
