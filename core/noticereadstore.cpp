/*
 * Keeps a per-user list of read notice ids in memory and mirrors it as a JSON array in the local
 * settings. Each user change reloads the list under that user's key, and marking writes it back
 * under the same key. The ordered list decides which ids are stored, while the set answers
 * lookups, so both must change together.
 */
#include "core/noticereadstore.h"

#include "core/apiclient.h"
#include "core/authstore.h"
#include "core/corelogging.h"
#include "core/localsettingsstore.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

QString NoticeReadStore::storageKey(const QString &userId)
{
    return u"quillory-read-notifications-"_s + (userId.isEmpty() ? u"anon"_s : userId);
}

QJsonArray NoticeReadStore::cachedNotices(const ApiClient &api)
{
    // With no cached reply, or a payload of another shape, the result is an empty array.
    const std::optional<ApiReply> cached = api.cachedReply(u"/notification"_s, { { u"limit"_s, 100 } });
    return cached ? cached->payload().toObject().value("notifications"_L1).toArray() : QJsonArray();
}

NoticeReadStore::NoticeReadStore(LocalSettingsStore &settings, AuthStore &auth, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_auth(auth)
{
    connect(&m_auth, &AuthStore::userChanged, this, &NoticeReadStore::load);
    load();
}

void NoticeReadStore::load()
{
    const QString userId = m_auth.user() ? m_auth.user()->value("_id"_L1).toString() : QString();
    // Kept for markRead, so that ids are stored under the user whose list is in memory.
    m_key = storageKey(userId);
    m_ids.clear();
    m_known.clear();
    // An unreadable or missing value is an empty list; ids that are not texts are skipped.
    const QJsonArray stored
        = QJsonDocument::fromJson(m_settings.value(m_key).value_or(QString()).toUtf8()).array();
    for (const QJsonValue &id : stored) {
        if (id.isString() && !m_known.contains(id.toString())) {
            m_ids.append(id.toString());
            m_known.insert(id.toString());
        }
    }
    Q_EMIT changed();
}

bool NoticeReadStore::isRead(const QString &noticeId) const
{
    return m_known.contains(noticeId);
}

void NoticeReadStore::markRead(const QStringList &noticeIds)
{
    bool added = false;
    for (const QString &id : noticeIds) {
        // Ids join the set inside the loop, so one repeated in the same call is added once.
        if (id.isEmpty() || m_known.contains(id))
            continue;
        m_ids.append(id);
        m_known.insert(id);
        added = true;
    }
    if (!added)
        return;
    // Drops the oldest ids from the stored copy only: with 1003 in memory, mid(3) stores the last
    // 1000.
    const QStringList kept = m_ids.mid(qMax(0, int(m_ids.size()) - storedIds));
    const QString text
        = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(kept)).toJson(QJsonDocument::Compact));
    if (!m_settings.setValue(m_key, text))
        qCWarning(lcNoticeReads)
            << "[noticeReads] could not store the read notices; they count as read until the program closes";
    Q_EMIT changed();
}

int NoticeReadStore::unreadAmong(const QJsonArray &notices) const
{
    int unread = 0;
    for (const QJsonValue &notice : notices) {
        // A notice without a text _id is looked up as an empty id, which markRead skips.
        if (!isRead(notice["_id"_L1].toString()))
            ++unread;
    }
    return unread;
}
