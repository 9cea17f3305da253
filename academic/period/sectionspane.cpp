/*
 * Shows sections as a grid of cards, one page at a time, with a page size the user can change. The
 * records, the page and the page size are the state, and showPage() derives the rest from them: it
 * corrects the page, throws away the old cards, builds new ones and updates the bar. Setting new
 * sections goes the same way and keeps the current page where it still exists. ListPaneFrame
 * chooses between the loading text, the empty state and the grid.
 */
#include "academic/period/sectionspane.h"

#include "academic/period/academicperiodrules.h"
#include "academic/period/listpaneframe.h"
#include "academic/period/periodcells.h"
#include "kit/card.h"
#include "kit/pagination.h"
#include "kit/paginationbar.h"

#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int columns = 4;
}

SectionsPane::SectionsPane(QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QWidget(this);
    m_grid = new QWidget(content);
    m_cards = new QGridLayout(m_grid);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(14);
    // Equal stretch holds all four columns at the same share of the width, so a single card on a
    // page does not spread across the whole row.
    for (int column = 0; column < columns; ++column)
        m_cards->setColumnStretch(column, 1);
    m_pagination = new PaginationBar(content);
    m_pagination->setPageSizeOptions(pageSizes);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    contentLayout->addWidget(m_grid);
    contentLayout->addWidget(m_pagination);
    contentLayout->addStretch();

    m_frame
        = new ListPaneFrame(u"Loading school sections…"_s, u"No sections configured"_s,
                            u"Add a section (e.g. Primary, JSS, SSS) to organize classes."_s, content, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    // Only stores the size. The cards are laid out with it the next time showPage() runs.
    connect(m_pagination, &PaginationBar::pageSizeChanged, this, [this](int size) { m_pageSize = size; });
    connect(m_pagination, &PaginationBar::pageChanged, this, &SectionsPane::showPage);
    showLoading();
}

void SectionsPane::showLoading()
{
    m_frame->showLoading();
}

bool SectionsPane::isLoading() const
{
    return m_frame->isLoading();
}

void SectionsPane::setSections(const QJsonArray &sections)
{
    m_sections = sections;
    // Also ends the loading state, since showPage() finishes by choosing the content or the empty
    // state.
    showPage(m_page);
}

QList<QWidget *> SectionsPane::cards() const
{
    // Returns the cards of the current page in reading order. The pointers are valid only until
    // the next showPage(), which deletes those widgets.
    QList<QWidget *> cards;
    for (int index = 0; index < m_cards->count(); ++index)
        cards.append(m_cards->itemAt(index)->widget());
    return cards;
}

void SectionsPane::showPage(int page)
{
    const int pageCount = Pagination::window(page, int(m_sections.size()), m_pageSize).pageCount;
    // The page can be too high after the list shrinks or the page size grows. With 30 sections,
    // page 3 at ten a page becomes page 2 at twenty a page. The page count must be at least 1, as
    // std::clamp requires.
    m_page = std::clamp(page, 1, pageCount);
    // takeAt(0) removes the first item and moves the others up, so index 0 is right each time, and
    // it returns null once the grid is empty. The layout gives up the item but the item does not
    // own its widget, so both are deleted.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Pagination::Slice slice = Pagination::slice(m_page, m_pageSize, m_sections.size());
    for (qsizetype index = slice.begin; index < slice.end; ++index) {
        const int position = int(index - slice.begin);
        // Fills the grid row by row: position 5 gives row 5 / 4 = 1 and column 5 % 4 = 1.
        m_cards->addWidget(makeCard(m_sections.at(index).toObject()), position / columns, position % columns);
    }
    m_pagination->setState(m_page, int(m_sections.size()), m_pageSize);
    m_frame->showContent(!m_sections.isEmpty());
}

QWidget *SectionsPane::makeCard(const QJsonObject &section)
{
    const QString name = section.value("name"_L1).toString();
    const QString code = AcademicPeriodRules::sectionCode(name);
    // The grid widget is the parent, so cards still shown are deleted together with the pane.
    auto *card = new Card(m_grid);
    // Relies on Card having a QVBoxLayout; the cast does not check it.
    auto *layout = static_cast<QVBoxLayout *>(card->layout());

    auto *top = new QHBoxLayout;
    auto *tile = new QLabel(code, card);
    tile->setObjectName(u"sectionTile"_s);
    tile->setAlignment(Qt::AlignCenter);
    tile->setMinimumSize(48, 48);
    top->addWidget(tile);
    // The stretch takes the free width and pushes the pill to the right edge, while the tile stays
    // on the left.
    top->addStretch();
    top->addWidget(PeriodCells::statusPill(section, card), 0, Qt::AlignTop);
    layout->addLayout(top);

    auto *title = new QLabel(name, card);
    title->setObjectName(u"cardTitle"_s);
    // Long names wrap onto more lines instead of forcing their column wider.
    title->setWordWrap(true);
    layout->addWidget(title);
    auto *codeLine = new QLabel(u"Code: "_s + code, card);
    codeLine->setObjectName(u"sectionCode"_s);
    layout->addWidget(codeLine);
    auto *note = new QLabel(u"Integrated into timetable & result modules"_s, card);
    note->setObjectName(u"mutedText"_s);
    note->setWordWrap(true);
    layout->addWidget(note);
    return card;
}
