#pragma once

#include "core/queuedmutation.h"

#include <QJsonValue>
#include <QStringList>

#include <optional>

// A record created while offline is known by its create's localId until the server has
// it; later writes that build on it carry that id, and it is replaced before they are sent.
namespace LocalRecordIds {

// The local ids a write carries in its path or payload, other than its own, in order of first use.
QStringList referencedBy(const QueuedMutation &mutation);
QStringList referencedBy(const QString &path, const QJsonValue &payload);
// Every occurrence of localId in the path and the payload's texts, replaced by reference.
QString replacedInPath(const QString &path, const QString &localId, const QString &reference);
QJsonValue replacedInPayload(const QJsonValue &payload, const QString &localId, const QString &reference);
// What later writes name a created record by: the create's referredBy field as sent, else
// the id in the server's reply (`_id` or `id`, of the reply or of its `data` record).
std::optional<QString> referenceFor(const QueuedMutation &create, const QJsonValue &reply);

} // namespace LocalRecordIds
