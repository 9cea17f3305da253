// Writes the local settings store and the offline database in an endless loop
// until it is killed; the durability test kills it at random moments.
#include "core/localsettingsstore.h"
#include "core/offlinecache.h"
#include "core/tests/durabilityrecord.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (QCoreApplication::arguments().size() != 2) {
        std::fprintf(stderr, "usage: durabilitywriter FOLDER\n");
        return 2;
    }
    const QString folder = QCoreApplication::arguments().at(1);
    LocalSettingsStore settings(folder + QStringLiteral("/quillory-settings.db"));
    const QString cachePath = folder + QStringLiteral("/quillory-offline.db");

    // Carries on from what the last killed writer left, so the counter only grows.
    int number = DurabilityRecord::numberOf(settings.value(DurabilityRecord::counterKey).value_or(QString()));
    const auto writeNext = [&](OfflineCache &cache) {
        ++number;
        const QJsonObject record = DurabilityRecord::make(number);
        const QString text = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
        settings.setValue(DurabilityRecord::counterKey, text);
        settings.setValue(DurabilityRecord::slotKey(number), text);
        cache.put(DurabilityRecord::slotKey(number), record, QStringLiteral("/slot"));
    };
    {
        // The first cache write is waited for, so every round has something on disk to check.
        OfflineCache cache(settings, cachePath);
        writeNext(cache);
    }
    std::puts("ready");
    std::fflush(stdout);

    OfflineCache cache(settings, cachePath);
    for (;;)
        writeNext(cache);
}
