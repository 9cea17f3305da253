#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What could be read back out of a damaged SQLite file, table by table.
struct SalvageReport
{
    struct Table
    {
        QString name;
        int recovered = 0;
        // The primary keys of rows that were there but could not be read, as far as the
        // table's key index still tells them.
        QList<QStringList> lostKeys;
        // Rows were lost that no readable index names, so how many is not known.
        bool lostUncounted = false;

        bool lostAnything() const { return lostUncounted || !lostKeys.isEmpty(); }
    };
    QList<Table> tables;

    bool lostAnything() const;
    const Table *table(const QString &name) const;
};
