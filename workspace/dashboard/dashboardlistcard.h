#pragma once

#include <QList>
#include <QWidget>

class ErrorBanner;
class ListPane;
class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

// A dashboard card that lists a few items of one kind: a title, a line under it, an
// optional link on the right, and its rows, or the loading, empty or error face.
// Rows already shown stay in view while the list reloads.
class DashboardListCard final : public QWidget
{
    Q_OBJECT

public:
    DashboardListCard(const QString &title, const QString &subtitle, const QString &emptyTitle,
                      const QString &emptyDescription, QWidget *parent = nullptr);

    QPushButton *addLink(const QString &text);
    void setSubtitle(const QString &subtitle);
    // The parent new rows are made in.
    QWidget *rowParent() const { return m_rows; }

    void showLoading();
    void showRows(const QList<QWidget *> &rows);
    void showError(const QString &message);
    int rowCount() const;

private:
    QHBoxLayout *m_header;
    QLabel *m_subtitle;
    QWidget *m_rows;
    QVBoxLayout *m_rowLayout;
    ListPane *m_pane;
    ErrorBanner *m_error;
};
