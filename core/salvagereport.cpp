/*
 * Looks through the per-table results for losses or for one table by name.
 */
#include "core/salvagereport.h"

#include <algorithm>

bool SalvageReport::lostAnything() const
{
    return std::any_of(tables.cbegin(), tables.cend(),
                       [](const Table &table) { return table.lostAnything(); });
}

// The pointer leads into tables, so it must not be kept across changes to that list.
const SalvageReport::Table *SalvageReport::table(const QString &name) const
{
    for (const Table &table : tables) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}
