/*
 * Turns a page number, a row total and a page size into a summary text, arrow states and a row of
 * number buttons. setState stores the three values, and rebuild derives what is shown from them
 * through Pagination. A click leaves m_page alone: it emits pageChanged, and the bar moves on when
 * its owner calls setState with the new page.
 */
#include "kit/paginationbar.h"

#include "kit/pagination.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

PaginationBar::PaginationBar(QWidget *parent)
    : QFrame(parent)
    , m_summary(new QLabel(this))
    , m_rowsLabel(new QLabel(QStringLiteral("Rows:"), this))
    , m_sizeChooser(new QComboBox(this))
    , m_numbers(new QHBoxLayout)
{
    setObjectName(QStringLiteral("paginationBar"));
    m_first = makeArrow(QStringLiteral("«"), QStringLiteral("First Page"));
    m_previous = makeArrow(QStringLiteral("‹"), QStringLiteral("Previous Page"));
    m_next = makeArrow(QStringLiteral("›"), QStringLiteral("Next Page"));
    m_last = makeArrow(QStringLiteral("»"), QStringLiteral("Last Page"));
    connect(m_first, &QToolButton::clicked, this, [this] { Q_EMIT pageChanged(1); });
    connect(m_previous, &QToolButton::clicked, this, [this] { Q_EMIT pageChanged(std::max(1, m_page - 1)); });
    // The page count is worked out at the click, from the state then held. On page 3 of 3, min(3,
    // 4) stays at 3.
    connect(m_next, &QToolButton::clicked, this, [this] {
        Q_EMIT pageChanged(
            std::min(Pagination::window(m_page, m_totalItems, m_pageSize).pageCount, m_page + 1));
    });
    connect(m_last, &QToolButton::clicked, this,
            [this] { Q_EMIT pageChanged(Pagination::window(m_page, m_totalItems, m_pageSize).pageCount); });
    // activated comes from the user's choice, not from setCurrentIndex. The size goes out first so
    // that a listener already has it when page 1 is asked for.
    connect(m_sizeChooser, &QComboBox::activated, this, [this](int index) {
        Q_EMIT pageSizeChanged(m_sizeChooser->itemData(index).toInt());
        Q_EMIT pageChanged(1);
    });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(6);
    layout->addWidget(m_summary);
    layout->addSpacing(12);
    layout->addWidget(m_rowsLabel);
    layout->addWidget(m_sizeChooser);
    layout->addStretch();
    layout->addWidget(m_first);
    layout->addWidget(m_previous);
    m_numbers->setSpacing(4);
    layout->addLayout(m_numbers);
    layout->addWidget(m_next);
    layout->addWidget(m_last);

    m_rowsLabel->setVisible(false);
    m_sizeChooser->setVisible(false);
    rebuild();
}

QToolButton *PaginationBar::makeArrow(const QString &glyph, const QString &title)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("pageButton"));
    button->setText(glyph);
    button->setToolTip(title);
    button->setAccessibleName(title);
    return button;
}

void PaginationBar::setState(int page, int totalItems, int pageSize)
{
    // Just the lower bounds are enforced: a page past the last is kept as given, so callers bring
    // it into range.
    m_page = std::max(1, page);
    m_totalItems = std::max(0, totalItems);
    m_pageSize = std::max(1, pageSize);
    const QSignalBlocker blocker(m_sizeChooser);
    // A size that is not among the options gives index -1, and the chooser shows no choice.
    m_sizeChooser->setCurrentIndex(m_sizeChooser->findData(m_pageSize));
    rebuild();
}

void PaginationBar::setPageSizeOptions(const QList<int> &options)
{
    const QSignalBlocker blocker(m_sizeChooser);
    m_sizeChooser->clear();
    for (const int option : options)
        m_sizeChooser->addItem(QString::number(option), option);
    m_sizeChooser->setCurrentIndex(m_sizeChooser->findData(m_pageSize));
    m_rowsLabel->setVisible(!options.isEmpty());
    m_sizeChooser->setVisible(!options.isEmpty());
}

void PaginationBar::rebuild()
{
    const Pagination::Window window = Pagination::window(m_page, m_totalItems, m_pageSize);
    m_summary->setText(QStringLiteral("Showing <b>%1</b> to <b>%2</b> of <b>%3</b> entries")
                           .arg(window.firstRow)
                           .arg(window.lastRow)
                           .arg(m_totalItems));
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < window.pageCount);
    m_last->setEnabled(m_page < window.pageCount);

    // The number buttons and ellipses are kept and given other numbers: a search shows the bar
    // again at each keystroke, and new styled buttons would cost more than the rest of its frame.
    while (QLayoutItem *item = m_numbers->takeAt(0))
        delete item;
    // How many of each pool are in use so far. The entries 1, 0, 4, 5, 6, 0, 10 take five buttons
    // and two labels.
    qsizetype buttons = 0;
    qsizetype ellipses = 0;
    for (const int number : Pagination::pageNumbers(m_page, window.pageCount)) {
        QWidget *shown = nullptr;
        if (number == Pagination::ellipsis) {
            if (ellipses == m_ellipses.size())
                m_ellipses.append(new QLabel(QStringLiteral("..."), this));
            shown = m_ellipses.at(ellipses++);
        } else {
            QToolButton *button = numberButton(buttons++);
            button->setText(QString::number(number));
            // A click toggles a checkable button by itself, so the mark is set again on each one.
            button->setChecked(number == m_page);
            shown = button;
        }
        m_numbers->addWidget(shown);
        // A pooled widget may have been hidden by an earlier rebuild, and one added to a visible
        // bar starts hidden.
        shown->show();
    }
    // Leftovers are out of the layout but still children of the bar, and would stay drawn where
    // they last stood.
    for (; buttons < m_numberButtons.size(); ++buttons)
        m_numberButtons.at(buttons)->hide();
    for (; ellipses < m_ellipses.size(); ++ellipses)
        m_ellipses.at(ellipses)->hide();
}

QToolButton *PaginationBar::numberButton(qsizetype position)
{
    // rebuild asks for positions 0, 1, 2 and so on in turn, so a missing one is the next to
    // append.
    if (position < m_numberButtons.size())
        return m_numberButtons.at(position);
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("pageButton"));
    button->setCheckable(true);
    // The number is read from the text at the click, since later rebuilds give the button other
    // pages.
    connect(button, &QToolButton::clicked, this,
            [this, button] { Q_EMIT pageChanged(button->text().toInt()); });
    m_numberButtons.append(button);
    return button;
}
