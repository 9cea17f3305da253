#pragma once

#include <QWidget>

class EmptyState;
class LoadingIndicator;
class QStackedLayout;

// The three faces of a pane: its loading text, its empty state, or its content.
class ListPaneFrame final : public QWidget
{
    Q_OBJECT

public:
    ListPaneFrame(const QString &loadingText, const QString &emptyTitle, const QString &emptyDescription,
                  QWidget *content, QWidget *parent = nullptr);

    void showLoading();
    // The content when there is something to show, else the empty state.
    void showContent(bool hasRecords);
    bool isLoading() const;

private:
    QStackedLayout *m_faces;
    LoadingIndicator *m_loading;
    EmptyState *m_empty;
    QWidget *m_content;
};
