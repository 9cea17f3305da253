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
    showFace(m_loading);
}

void ListPane::showLoading()
{
    showFace(m_loading);
}

void ListPane::showContent(bool hasRecords)
{
    showFace(hasRecords ? m_content : static_cast<QWidget *>(m_empty));
}

void ListPane::showFace(QWidget *face)
{
    // A stack is as tall as its tallest face; the hidden faces are left out of the
    // measure, so a short list is not padded to the height of the empty state.
    for (QWidget *each : { static_cast<QWidget *>(m_loading), static_cast<QWidget *>(m_empty), m_content }) {
        const QSizePolicy::Policy policy = each == face ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        each->setSizePolicy(policy, policy);
    }
    m_faces->setCurrentWidget(face);
    updateGeometry();
}

bool ListPane::isLoading() const
{
    return m_faces->currentWidget() == m_loading;
}

bool ListPane::isEmptyShown() const
{
    return m_faces->currentWidget() == m_empty;
}
