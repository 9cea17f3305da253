#pragma once

#include <QWidget>

class EmptyState;
class LoadingIndicator;
class QStackedLayout;

// The three faces of a list: its loading text, its empty state, or its content.
class ListPane final : public QWidget
{
    Q_OBJECT

public:
    struct Texts
    {
        QString loading;
        QString emptyTitle;
        QString emptyDescription;
    };

    ListPane(const Texts &texts, QWidget *content, QWidget *parent = nullptr);

    void showLoading();
    // The content when there is something to show, else the empty state.
    void showContent(bool hasRecords);
    bool isLoading() const;
    bool isEmptyShown() const;

private:
    void showFace(QWidget *face);

    QStackedLayout *m_faces;
    LoadingIndicator *m_loading;
    EmptyState *m_empty;
    QWidget *m_content;
};
