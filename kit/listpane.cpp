#include "kit/listpane.h"

#include "kit/emptystate.h"
#include "kit/loadingindicator.h"

#include <QStackedLayout>

ListPane::ListPane(const Texts &texts, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_faces(new QStackedLayout(this))
    , m_loading(new LoadingIndicator(texts.loading, this))
    , m_empty(new EmptyState(texts.emptyTitle, texts.emptyDescription, {}, this))
    , m_content(content)
{
    m_faces->addWidget(m_loading);
    m_faces->addWidget(m_empty);
    m_faces->addWidget(m_content);
}

void ListPane::showLoading()
{
    m_faces->setCurrentWidget(m_loading);
}

void ListPane::showContent(bool hasRecords)
{
    m_faces->setCurrentWidget(hasRecords ? m_content : static_cast<QWidget *>(m_empty));
}

bool ListPane::isLoading() const
{
    return m_faces->currentWidget() == m_loading;
}

bool ListPane::isEmptyShown() const
{
    return m_faces->currentWidget() == m_empty;
}
