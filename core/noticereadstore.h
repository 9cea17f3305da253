#pragma once

#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QStringList>

class ApiClient;
class AuthStore;
class LocalSettingsStore;

// Which notices the signed-in user has opened, remembered on this computer only, per user
// (another user of the computer has their own list). Follows the session: a sign-in loads
// that user's list, a sign-out the anonymous one.
class NoticeReadStore final : public QObject
{
    Q_OBJECT

public:
    // The stored list keeps only the newest ids; this run keeps every id it read or marked.
    static constexpr int storedIds = 1000;
    static QString storageKey(const QString &userId);
    // The notice list as the offline cache last kept it (GET /notification, limit 100, as the
    // screen and the sync down read it); empty before the first read.
    static QJsonArray cachedNotices(const ApiClient &api);

    NoticeReadStore(LocalSettingsStore &settings, AuthStore &auth, QObject *parent = nullptr);

    bool isRead(const QString &noticeId) const;
    // Adds the ids not yet read, in order, and stores the list at once.
    void markRead(const QStringList &noticeIds);
    // The notices (records with an `_id`) not read yet.
    int unreadAmong(const QJsonArray &notices) const;
    const QStringList &readIds() const { return m_ids; }

Q_SIGNALS:
    void changed();

private:
    void load();

    LocalSettingsStore &m_settings;
    AuthStore &m_auth;
    QString m_key;
    QStringList m_ids;
    QSet<QString> m_known;
};
