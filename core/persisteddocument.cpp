/*
 * Wraps a store's fields in a small JSON envelope with a version number and keeps it as compact
 * text under a settings key. Reading checks the envelope before giving out the inner record, which
 * can then be laid over a caller's defaults.
 */
#include "core/persisteddocument.h"

#include "core/corelogging.h"
#include "core/localsettingsstore.h"

#include <QJsonDocument>

namespace {

const QLatin1String stateField("state");
const QLatin1String versionField("version");

void ignoreStored(const QString &key, const QString &reason)
{
    qCWarning(lcLocalSettings).noquote()
        << "[localSettings] Ignoring the stored" << key << "-" << reason << "- using the defaults";
}

} // namespace

bool PersistedDocument::write(LocalSettingsStore &settings, const QString &key, const QJsonObject &state)
{
    const QJsonObject document { { stateField, state }, { versionField, 0 } };
    return settings.setValue(key, QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
}

std::optional<QJsonObject> PersistedDocument::readState(const LocalSettingsStore &settings,
                                                        const QString &key)
{
    const std::optional<QString> text = settings.value(key);
    if (!text)
        return std::nullopt;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        ignoreStored(key, QStringLiteral("not JSON: ") + error.errorString());
        return std::nullopt;
    }
    // For a root that is an array, object() gives an empty object, so the lookup yields undefined
    // and the check below turns the document down.
    const QJsonObject root = document.object();
    const QJsonValue state = root.value(stateField);
    if (!document.isObject() || !state.isObject()) {
        ignoreStored(key, QStringLiteral("no state record"));
        return std::nullopt;
    }
    // A missing version passes; the number 0 matches, but the text "0" does not.
    const QJsonValue version = root.value(versionField);
    if (!version.isUndefined() && version != QJsonValue(0)) {
        ignoreStored(key, QStringLiteral("unknown version"));
        return std::nullopt;
    }
    return state.toObject();
}

QJsonObject PersistedDocument::readOverDefaults(const LocalSettingsStore &settings, const QString &key,
                                                QJsonObject defaults)
{
    const std::optional<QJsonObject> stored = readState(settings, key);
    if (!stored)
        return defaults;
    // Replaces top-level fields only: defaults {a: 1, b: {x: 1, y: 2}} with stored {b: {x: 5}}
    // give {a: 1, b: {x: 5}}, without y.
    for (auto it = stored->constBegin(); it != stored->constEnd(); ++it)
        defaults.insert(it.key(), it.value());
    return defaults;
}
