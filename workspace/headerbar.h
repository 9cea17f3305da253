#pragma once

#include <QFrame>
#include <QJsonArray>
#include <QUrl>

#include <functional>

class AuthStore;
class ButtonSpinner;
class ManualSync;
class MutationQueue;
class NoticeReadStore;
class PulseDot;
class QLabel;
class QPushButton;
class SchoolStore;
class WorkspaceStore;

// The bar across the top of the signed-in window: the school and its current
// period, the way into the command palette, two shortcuts, the connection and
// the waiting writes, a manual sync, the notifications and the account badge.
class HeaderBar final : public QFrame
{
    Q_OBJECT

public:
    // Narrower windows leave out the search box, and narrower still the shortcuts.
    static constexpr int searchMinimumWidth = 1060;
    static constexpr int shortcutsMinimumWidth = 1300;

    // loadedNotices: the notices as last read, whose unread ones the bell counts.
    HeaderBar(AuthStore &auth, SchoolStore &school, MutationQueue &queue, WorkspaceStore &workspace,
              ManualSync &sync, const QUrl &apiBaseUrl, NoticeReadStore &noticeReads,
              std::function<QJsonArray()> loadedNotices, QWidget *parent = nullptr);

    QPushButton *accountButton() const { return m_account; }

Q_SIGNALS:
    void accountButtonClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeSchoolBlock();
    QWidget *makeConnectionPill();
    QPushButton *makeIconButton(const QString &icon, const QString &hint);
    void showSchool();
    void showConnection();
    void showSyncState();
    void showAccount();
    void showUnreadNotices();
    void applyWidth(int width);

    AuthStore &m_auth;
    SchoolStore &m_school;
    MutationQueue &m_queue;
    WorkspaceStore &m_workspace;
    ManualSync &m_sync;
    QUrl m_apiBaseUrl;
    NoticeReadStore &m_noticeReads;
    std::function<QJsonArray()> m_loadedNotices;

    QLabel *m_schoolName = nullptr;
    QLabel *m_period = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_addStudent = nullptr;
    QPushButton *m_addFeePayment = nullptr;
    QFrame *m_pill = nullptr;
    PulseDot *m_pulse = nullptr;
    QLabel *m_offlineIcon = nullptr;
    QLabel *m_pillText = nullptr;
    QLabel *m_pillBadge = nullptr;
    QPushButton *m_syncButton = nullptr;
    ButtonSpinner *m_syncSpinner = nullptr;
    QLabel *m_queueDot = nullptr;
    QLabel *m_bellCount = nullptr;
    QPushButton *m_account = nullptr;
};
