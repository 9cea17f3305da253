#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class LocalSettingsStore;

// The document every persisted store keeps in the local settings store:
// { "state": { ...its persisted fields... }, "version": 0 }.
namespace PersistedDocument {

bool write(LocalSettingsStore &settings, const QString &key, const QJsonObject &state);

// The stored state, or none when the key is absent. A stored text that is not
// JSON, or not such a document, is ignored with a warning: the store then starts
// from its defaults rather than from half-understood data.
std::optional<QJsonObject> readState(const LocalSettingsStore &settings, const QString &key);

// The defaults with every stored field put over them whole.
QJsonObject readOverDefaults(const LocalSettingsStore &settings, const QString &key, QJsonObject defaults);

} // namespace PersistedDocument
