#pragma once

#include "admin/notices/noticerules.h"
#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>

class AuthStore;
class EditNoticeDialog;
class NoticeDetailDialog;
class NoticeReadStore;
class PublishNoticeDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class RecordTable;
class SchoolStore;
class WaitingStrip;

// The notice board: notices to the school, its staff, its students or one class, read,
// published, edited, turned off and on, and deleted; which ones this user opened is kept
// on this computer.
class NoticesPage final : public ScreenPage
{
    Q_OBJECT

public:
    NoticesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, AuthStore &auth,
                NoticeReadStore &reads, QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);
    // Runs while a publish, edit, status change or deletion is on its way.
    int writesRunning() const { return m_writesRunning; }

    int unreadCount() const;
    RecordTable *table() const { return m_table; }
    QLabel *bellCount() const { return m_bellCount; }
    QPushButton *allButton() const { return m_all; }
    QPushButton *unreadButton() const { return m_unread; }
    QPushButton *markAllReadButton() const { return m_markAll; }
    QPushButton *publishButton() const { return m_publish; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *audienceFilter() const { return m_audience; }
    NoticeDetailDialog *detailDialog() const { return m_detail; }
    EditNoticeDialog *editDialog() const { return m_edit; }
    PublishNoticeDialog *publishDialog() const { return m_publishDialog; }
    // Opens a notice as a click on its row does.
    void openNotice(const QJsonObject &notice);

Q_SIGNALS:
    // A question before a change; the screen goes on when answered yes. For tests and the box alike.
    void questionAsked(const QString &question);

private:
    QWidget *makeFilters();
    void applyFilter();
    void showCounts();
    // Replaces a notice in the list shown (and the open detail) after an edit or a status change.
    void replaceNotice(const QJsonObject &notice);
    void openFile(const QString &address);
    void askThen(const QString &question, std::function<void()> then);
    // A write counted in writesRunning() until it is answered.
    QCoro::Task<std::optional<WriteOutcome>> counted(QCoro::Task<std::optional<WriteOutcome>> writing);
    QCoro::Task<> publish();
    QCoro::Task<> saveEdit();
    QCoro::Task<> toggle(QJsonObject notice);
    QCoro::Task<> remove(QJsonObject notice);
    QJsonObject user() const;

    SchoolStore &m_school;
    AuthStore &m_auth;
    NoticeReadStore &m_reads;

    QLabel *m_bellCount;
    QPushButton *m_markAll;
    QPushButton *m_publish;
    QPushButton *m_all;
    QPushButton *m_unread;
    QLineEdit *m_search;
    QComboBox *m_audience;
    WaitingStrip *m_waiting;
    RecordTable *m_table;
    NoticeDetailDialog *m_detail;
    EditNoticeDialog *m_edit;
    PublishNoticeDialog *m_publishDialog;
    ListLoad m_load;
    NoticeRules::Filter m_filter;
    int m_writesRunning = 0;
};
