/*
 * Stacks three widgets in one place and shows one at a time. The visible widget is itself the
 * state: isLoading() asks the layout which one is current, so there is no separate flag to keep in
 * step.
 */
#include "academic/period/listpaneframe.h"

#include "kit/emptystate.h"
#include "kit/loadingindicator.h"

#include <QStackedLayout>

ListPaneFrame::ListPaneFrame(const QString &loadingText, const QString &emptyTitle,
                             const QString &emptyDescription, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_faces(new QStackedLayout(this))
    , m_loading(new LoadingIndicator(loadingText, this))
    , m_empty(new EmptyState(emptyTitle, emptyDescription, {}, this))
    , m_content(content)
{
    // QStackedLayout makes the first widget added the current one, so a new frame starts on its
    // loading text. Adding the content also makes this frame its parent.
    m_faces->addWidget(m_loading);
    m_faces->addWidget(m_empty);
    m_faces->addWidget(m_content);
}

void ListPaneFrame::showLoading()
{
    m_faces->setCurrentWidget(m_loading);
}

void ListPaneFrame::showContent(bool hasRecords)
{
    m_faces->setCurrentWidget(hasRecords ? m_content : static_cast<QWidget *>(m_empty));
}

bool ListPaneFrame::isLoading() const
{
    return m_faces->currentWidget() == m_loading;
}
