/*
 * Shows a JSON array of sessions one page at a time in a six-column table, with paging controls
 * below it. The constructor builds the widgets once and leaves the pane in its loading state. New
 * data from setSessions and page changes from the pagination bar both end in showPage, which
 * redraws the rows from the stored array and m_page. Activation is not handled here: each row
 * passes its session on through activateRequested.
 */
#include "sessionspane.h"

#include "academicperiodrules.h"
#include "listpaneframe.h"
#include "pagination.h"
#include "paginationbar.h"
#include "periodcells.h"
#include "periodtable.h"

#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SessionsPane::SessionsPane(QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QWidget(this);
    m_table = PeriodTable::make({ u"Session Name"_s, u"Calendar Start"_s, u"Calendar End"_s, u"Created By"_s,
                                  u"Status"_s, u"Actions"_s },
                                content);
    m_table->setObjectName(u"sessionsTable"_s);
    m_pagination = new PaginationBar(content);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    contentLayout->addWidget(m_table);
    contentLayout->addWidget(m_pagination);
    contentLayout->addStretch();

    m_frame = new ListPaneFrame(u"Loading academic sessions…"_s, u"No academic sessions yet"_s,
                                u"Create your first session to begin."_s, content, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    connect(m_pagination, &PaginationBar::pageChanged, this, &SessionsPane::showPage);
    showLoading();
}

void SessionsPane::showLoading()
{
    m_frame->showLoading();
}

bool SessionsPane::isLoading() const
{
    return m_frame->isLoading();
}

void SessionsPane::setSessions(const QJsonArray &sessions)
{
    m_sessions = sessions;
    // Asks for the page already on view, so a refresh does not send the user back to page 1.
    showPage(m_page);
}

void SessionsPane::showPage(int page)
{
    // The list may have shrunk since m_page was set: with 25 sessions page 3 exists, with 8 it
    // becomes page 1. The clamp needs a page count of at least 1, for an empty list too.
    const int pageCount = Pagination::window(page, int(m_sessions.size()), pageSize).pageCount;
    m_page = std::clamp(page, 1, pageCount);
    const Pagination::Slice slice = Pagination::slice(m_page, pageSize, m_sessions.size());
    m_table->setRowCount(int(slice.end - slice.begin));
    for (qsizetype index = slice.begin; index < slice.end; ++index) {
        const QJsonObject session = m_sessions.at(index).toObject();
        // Table rows count from 0 on each page, so with a slice beginning at 10, session 13 goes
        // to row 3.
        const int row = int(index - slice.begin);
        PeriodTable::setText(m_table, row, 0, session.value("session"_L1).toString(), true);
        PeriodTable::setText(m_table, row, 1, AcademicPeriodRules::displayDate(session.value("openDate"_L1)));
        PeriodTable::setText(m_table, row, 2,
                             AcademicPeriodRules::displayDate(session.value("closeDate"_L1)));
        PeriodTable::setText(m_table, row, 3,
                             AcademicPeriodRules::createdByName(session.value("createdBy"_L1)));
        m_table->setCellWidget(row, 4, PeriodCells::statusPill(session, m_table));
        // The lambda holds its own copy of the session, as the loop's local is gone by the time it
        // is called.
        m_table->setCellWidget(row, 5,
                               PeriodCells::activationCell(
                                   session, [this, session] { Q_EMIT activateRequested(session); }, m_table));
    }
    PeriodTable::fitHeight(m_table);
    m_pagination->setState(m_page, int(m_sessions.size()), pageSize);
    m_frame->showContent(!m_sessions.isEmpty());
}
