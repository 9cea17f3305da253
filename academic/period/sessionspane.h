#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class ListPaneFrame;
class PaginationBar;
class QTableWidget;

// The school's sessions as a table of ten rows a page, each with its activation.
class SessionsPane final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 10;

    explicit SessionsPane(QWidget *parent = nullptr);

    void showLoading();
    void setSessions(const QJsonArray &sessions);
    bool isLoading() const;
    QTableWidget *table() const { return m_table; }

Q_SIGNALS:
    void activateRequested(const QJsonObject &session);

private:
    void showPage(int page);

    QTableWidget *m_table;
    PaginationBar *m_pagination;
    ListPaneFrame *m_frame;
    QJsonArray m_sessions;
    int m_page = 1;
};
