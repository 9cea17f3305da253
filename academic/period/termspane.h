#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class ListPaneFrame;
class PaginationBar;
class QTableWidget;

// The terms of the school as a table of ten rows a page, each with its activation.
class TermsPane final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 10;

    explicit TermsPane(QWidget *parent = nullptr);

    void showLoading();
    void setTerms(const QJsonArray &terms);
    bool isLoading() const;
    QTableWidget *table() const { return m_table; }

Q_SIGNALS:
    void activateRequested(const QJsonObject &term);

private:
    void showPage(int page);

    QTableWidget *m_table;
    PaginationBar *m_pagination;
    ListPaneFrame *m_frame;
    QJsonArray m_terms;
    int m_page = 1;
};
