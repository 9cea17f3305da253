/*
 * Converts a queued write to and from the JSON record it is persisted as, and makes the local ids
 * that name such writes. Both directions share one set of field names and status texts, so a
 * record written here can be read back. Reading is strict about the fields needed to send the
 * write and lenient about the rest.
 */
#include "core/queuedmutation.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

// These names are part of the stored format. Renaming one of the first five or the status would
// make fromJson() reject records already stored; renaming another would silently lose its value.
const QLatin1String localIdField("localId");
const QLatin1String featureField("feature");
const QLatin1String operationField("operation");
const QLatin1String methodField("method");
const QLatin1String pathField("path");
const QLatin1String payloadField("payload");
const QLatin1String entityIdField("entityId");
const QLatin1String displaySnapshotField("displaySnapshot");
const QLatin1String createdAtField("createdAt");
const QLatin1String statusField("status");
const QLatin1String errorMessageField("errorMessage");
const QLatin1String idempotencyKeyField("idempotencyKey");
const QLatin1String referredByField("referredBy");
const QLatin1String authorField("author");

// JSON has no "absent" value of its own: null and a missing field both mean none.
bool isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// A value of another type counts as absent, but an empty text is kept as a present value.
std::optional<QString> optionalText(const QJsonObject &record, QLatin1String field)
{
    const QJsonValue value = record.value(field);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

QJsonObject QueuedMutation::toJson() const
{
    QJsonObject record { { localIdField, localId },
                         { featureField, feature },
                         { operationField, operation },
                         { methodField, method },
                         { pathField, path },
                         { createdAtField, createdAt },
                         { statusField, statusText(status) } };
    // A payload of JSON null is left out just like an undefined one, so after a round trip it
    // comes back as undefined.
    if (isPresent(payload))
        record.insert(payloadField, payload);
    if (entityId)
        record.insert(entityIdField, *entityId);
    if (isPresent(displaySnapshot))
        record.insert(displaySnapshotField, displaySnapshot);
    if (errorMessage)
        record.insert(errorMessageField, *errorMessage);
    if (idempotencyKey)
        record.insert(idempotencyKeyField, *idempotencyKey);
    if (referredBy)
        record.insert(referredByField, *referredBy);
    if (author)
        record.insert(authorField, *author);
    return record;
}

std::optional<QueuedMutation> QueuedMutation::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject record = value.toObject();
    // Without these five texts the write could not be identified or sent, so an empty one is
    // refused like a missing one.
    for (QLatin1String field : { localIdField, featureField, operationField, methodField, pathField }) {
        if (!record.value(field).isString() || record.value(field).toString().isEmpty())
            return std::nullopt;
    }
    // A missing status reads as an empty text, which matches no known status, so the whole record
    // is refused instead of being taken as pending.
    const std::optional<MutationStatus> status = statusFromText(record.value(statusField).toString());
    if (!status)
        return std::nullopt;

    QueuedMutation mutation;
    mutation.localId = record.value(localIdField).toString();
    mutation.feature = record.value(featureField).toString();
    mutation.operation = record.value(operationField).toString();
    mutation.method = record.value(methodField).toString();
    mutation.path = record.value(pathField).toString();
    if (isPresent(record.value(payloadField)))
        mutation.payload = record.value(payloadField);
    mutation.entityId = optionalText(record, entityIdField);
    if (isPresent(record.value(displaySnapshotField)))
        mutation.displaySnapshot = record.value(displaySnapshotField);
    // Not required: a missing creation time becomes an empty text.
    mutation.createdAt = record.value(createdAtField).toString();
    mutation.status = *status;
    mutation.errorMessage = optionalText(record, errorMessageField);
    mutation.idempotencyKey = optionalText(record, idempotencyKeyField);
    mutation.referredBy = optionalText(record, referredByField);
    mutation.author = optionalText(record, authorField);
    return mutation;
}

// The suffix tells apart ids made in the same millisecond. Five characters from 36 give 36^5 =
// 60,466,176 possibilities, so a clash is unlikely but not ruled out.
QString QueuedMutation::newLocalId()
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString suffix;
    for (int i = 0; i < 5; ++i)
        suffix.append(QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]));
    return QStringLiteral("offline-mut-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(suffix);
}

QString QueuedMutation::statusText(MutationStatus status)
{
    switch (status) {
    case MutationStatus::Pending:
        return QStringLiteral("PENDING");
    case MutationStatus::Syncing:
        return QStringLiteral("SYNCING");
    case MutationStatus::Failed:
        return QStringLiteral("FAILED");
    }
    // Reached only by a value outside the enumeration, since the switch returns for each named
    // status.
    return QStringLiteral("PENDING");
}

// The inverse of statusText(), matching case exactly: "pending" gives none.
std::optional<MutationStatus> QueuedMutation::statusFromText(const QString &text)
{
    if (text == QLatin1String("PENDING"))
        return MutationStatus::Pending;
    if (text == QLatin1String("SYNCING"))
        return MutationStatus::Syncing;
    if (text == QLatin1String("FAILED"))
        return MutationStatus::Failed;
    return std::nullopt;
}
