/*
 * Shows a JSON array of terms one page at a time in a table, each row with its session name,
 * dates, status and activation cell. The constructor starts in the loading state, and the first
 * setTerms call replaces that with rows or the empty message. Both setTerms and the pagination bar
 * go through showPage, the one place where m_page changes and the table is filled. A request to
 * activate a term leaves the pane as a signal carrying the whole record.
 */
#include "termspane.h"

#include "academicperiodrules.h"
#include "listpaneframe.h"
#include "pagination.h"
#include "paginationbar.h"
#include "periodcells.h"
#include "periodtable.h"

#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TermsPane::TermsPane(QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QWidget(this);
    m_table = PeriodTable::make({ u"Term Title"_s, u"Academic Session"_s, u"Resumption Date"_s,
                                  u"Vacation Date"_s, u"Status"_s, u"Actions"_s },
                                content);
    m_table->setObjectName(u"termsTable"_s);
    m_pagination = new PaginationBar(content);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    contentLayout->addWidget(m_table);
    contentLayout->addWidget(m_pagination);
    contentLayout->addStretch();

    m_frame = new ListPaneFrame(u"Loading academic terms…"_s, u"No academic terms yet"_s,
                                u"Create a term under an existing session."_s, content, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    connect(m_pagination, &PaginationBar::pageChanged, this, &TermsPane::showPage);
    showLoading();
}

void TermsPane::showLoading()
{
    m_frame->showLoading();
}

bool TermsPane::isLoading() const
{
    return m_frame->isLoading();
}

void TermsPane::setTerms(const QJsonArray &terms)
{
    m_terms = terms;
    // Keeps the reader's page across a refresh; showPage corrects it when the new list is too
    // short.
    showPage(m_page);
}

void TermsPane::showPage(int page)
{
    const int pageCount = Pagination::window(page, int(m_terms.size()), pageSize).pageCount;
    // m_page holds the corrected number, and the slice and the pagination bar below both use it,
    // so rows and page number agree.
    m_page = std::clamp(page, 1, pageCount);
    const Pagination::Slice slice = Pagination::slice(m_page, pageSize, m_terms.size());
    // Set before the loop, since the cells written below need their rows to exist; a short last
    // page also drops the surplus rows here.
    m_table->setRowCount(int(slice.end - slice.begin));
    for (qsizetype index = slice.begin; index < slice.end; ++index) {
        const QJsonObject term = m_terms.at(index).toObject();
        const int row = int(index - slice.begin);
        PeriodTable::setText(m_table, row, 0,
                             AcademicPeriodRules::termDisplayName(term.value("term"_L1).toString()), true);
        PeriodTable::setText(m_table, row, 1, AcademicPeriodRules::termSessionName(term.value("session"_L1)));
        PeriodTable::setText(m_table, row, 2, AcademicPeriodRules::displayDate(term.value("openDate"_L1)));
        PeriodTable::setText(m_table, row, 3, AcademicPeriodRules::displayDate(term.value("closeDate"_L1)));
        m_table->setCellWidget(row, 4, PeriodCells::statusPill(term, m_table));
        m_table->setCellWidget(row, 5,
                               PeriodCells::activationCell(
                                   term, [this, term] { Q_EMIT activateRequested(term); }, m_table));
    }
    PeriodTable::fitHeight(m_table);
    m_pagination->setState(m_page, int(m_terms.size()), pageSize);
    // An empty array passes false, which tells the frame there is no content to show.
    m_frame->showContent(!m_terms.isEmpty());
}
