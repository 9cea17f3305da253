#pragma once

#include "core/queuedmutation.h"
#include "core/signindetails.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// What a queued write does to the record it concerns.
enum class WaitingAction { Create, Change, Delete };

// How one type of write looks to the user while it waits: the list whose records it
// makes, changes or deletes, and its words. Each screen describes its writes with these.
struct WriteKind
{
    QString name; // e.g. "session.create"; also what its form is found by for a correction
    QByteArray method;
    QString path; // without the query; a "*" segment stands for any one segment
    QString list; // e.g. "sessions"
    WaitingAction action = WaitingAction::Create;
    // The write's words from its values: the payload, any display snapshot fields, and
    // records created offline named as the user named them. E.g. "Term 1st of 2027/2028".
    std::function<QString(const QJsonObject &values)> describe;
    // For creates: the record's name, as choosers offer it while it waits.
    std::function<QString(const QJsonObject &values)> recordName = nullptr;
    // The form's label for each field the server may name in a refusal.
    QHash<QString, QString> fieldLabels = {};
    // For a write whose reply hands out sign-in details (a new portal account): reads them from
    // the reply, with the payload for what the reply leaves out. When the queue replays such a
    // write, it passes them on (MutationQueue::signInDetailsReceived) instead of dropping the reply.
    std::function<QList<SignInDetails>(const QJsonValue &reply, const QJsonValue &payload)> signInDetails
        = nullptr;
    // For a write the server may take longer than the usual time-out to answer (an import of
    // thousands of rows): without it, a slow answer would count as "no connection".
    std::optional<int> timeoutMs = std::nullopt;
};

// Every write type the screens described, looked up by method and path. One instance,
// filled at start-up and handed to whoever shows queued writes.
class WriteCatalog final
{
public:
    void add(WriteKind kind);
    const WriteKind *kindOf(const QueuedMutation &mutation) const;

    // The values a kind's words are made from; references to records created offline
    // read as those records' names.
    QJsonObject valuesOf(const QueuedMutation &mutation, const QHash<QString, QString> &localNames) const;
    // The same when the local ids the write carries are known already.
    QJsonObject valuesOf(const QueuedMutation &mutation, const QStringList &references,
                         const QHash<QString, QString> &localNames) const;
    // The write's words, or "Create · General" for a write no screen described.
    QString describe(const QueuedMutation &mutation, const QHash<QString, QString> &localNames = {}) const;
    // The names of the records the queued creates of this list will make, by the create's localId.
    QHash<QString, QString> recordNames(const QList<QueuedMutation> &mutations) const;
    // A refusal with the server's field names put as the form labels them.
    QString inFormWords(const QueuedMutation &mutation, const QString &message) const;

private:
    QList<WriteKind> m_kinds;
};
