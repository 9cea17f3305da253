/*
 * Stacks a header, an error banner and a row pane once, then lets showLoading, showRows and
 * showError switch between their faces. The row layout is the only record of what is on view:
 * rowCount reads it, and showLoading asks it whether rows are there to keep. Callers make rows
 * under rowParent and hand them to showRows, which deletes the rows before them.
 */
#include "workspace/dashboard/dashboardlistcard.h"

#include "kit/card.h"
#include "kit/errorbanner.h"
#include "kit/listpane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DashboardListCard::DashboardListCard(const QString &title, const QString &subtitle, const QString &emptyTitle,
                                     const QString &emptyDescription, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new Card(this);
    outer->addWidget(card);
    // The cast is unchecked: it relies on Card having a QVBoxLayout as its own layout.
    auto *layout = static_cast<QVBoxLayout *>(card->layout());

    m_header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *titleLabel = new QLabel(title, card);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    m_subtitle = new QLabel(subtitle, card);
    m_subtitle->setObjectName(QStringLiteral("mutedText"));
    m_subtitle->setTextFormat(Qt::PlainText);
    titles->addWidget(titleLabel);
    titles->addWidget(m_subtitle);
    m_header->addLayout(titles, 1);
    layout->addLayout(m_header);

    m_error = new ErrorBanner(card);
    layout->addWidget(m_error);
    m_rows = new QWidget;
    m_rowLayout = new QVBoxLayout(m_rows);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(10);
    m_pane = new ListPane({ QStringLiteral("Loading…"), emptyTitle, emptyDescription }, m_rows, card);
    layout->addWidget(m_pane);
    layout->addStretch();
}

QPushButton *DashboardListCard::addLink(const QString &text)
{
    auto *link = new QPushButton(text, this);
    link->setProperty("variant", QStringLiteral("link"));
    link->setCursor(Qt::PointingHandCursor);
    m_header->addWidget(link, 0, Qt::AlignTop);
    return link;
}

void DashboardListCard::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

void DashboardListCard::showLoading()
{
    m_error->setMessage({});
    // During a reload with rows in view, only the old error message is cleared.
    if (rowCount() == 0)
        m_pane->showLoading();
}

void DashboardListCard::showRows(const QList<QWidget *> &rows)
{
    // takeAt only detaches an item, so the widget and its layout item are deleted separately.
    // Pointers to earlier rows dangle afterwards, so the new list must not reuse them.
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (QWidget *row : rows)
        m_rowLayout->addWidget(row);
    m_error->setMessage({});
    m_pane->showContent(!rows.isEmpty());
}

void DashboardListCard::showError(const QString &message)
{
    m_error->setMessage(message);
    // The rows already shown, if any, stay under the message; "none yet" would not be true.
    m_pane->showContent(true);
}

int DashboardListCard::rowCount() const
{
    return m_rowLayout->count();
}
