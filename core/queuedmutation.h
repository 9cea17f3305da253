#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

enum class MutationStatus {
    Pending, // waiting to be sent
    Syncing, // being sent
    Failed, // rejected by the server
};

// A write kept on this computer until it can be sent, in the form the mutation
// queue persists it. Optional fields are left out of the JSON when absent.
struct QueuedMutation
{
    QString localId; // "offline-mut-<epoch ms>-<five base-36 characters>"
    QString feature; // "students", "classes", "results", "attendance", "fees", "expenses" or "general"
    QString operation; // "CREATE", "UPDATE", "DELETE" or "RECORD"
    QString method; // "POST", "PUT", "PATCH" or "DELETE"
    QString path; // with its query string, when the write has one
    QJsonValue payload = QJsonValue::Undefined; // the request body; undefined when there is none
    std::optional<QString> entityId;
    QJsonValue displaySnapshot = QJsonValue::Undefined;
    QString createdAt; // ISO 8601 in UTC
    MutationStatus status = MutationStatus::Pending;
    std::optional<QString> errorMessage; // only with MutationStatus::Failed
    // The key the server knows this write by. A corrected write gets a new one, since the
    // server may remember the refused one; until then it is the write's own localId.
    std::optional<QString> idempotencyKey;
    // For a create: the payload field whose value later writes use to name the record (a
    // term names its session by title); none when they use the id the server gives it.
    std::optional<QString> referredBy;
    std::optional<QString> author; // who made the write, as the signed-in user is named

    QString sendKey() const { return idempotencyKey.value_or(localId); }

    QJsonObject toJson() const;
    // None when a required field is missing or has the wrong type.
    static std::optional<QueuedMutation> fromJson(const QJsonValue &value);

    static QString newLocalId();
    static QString statusText(MutationStatus status);
    static std::optional<MutationStatus> statusFromText(const QString &text);
};
