#pragma once

#include "core/queuedmutation.h"
#include "core/writecatalog.h"

#include <QHash>
#include <QList>
#include <QString>

// One queued write as a row above the list it changes.
struct WaitingRow
{
    QString localId; // the write's; for a create also the record's id until the server has it
    WaitingAction action = WaitingAction::Create;
    QString text; // the catalog's words for it
    QString recordName; // for creates: what choosers offer it as
    MutationStatus status = MutationStatus::Pending;
    // Waits for an earlier write the server refused or the user discarded: its words.
    QString blockedBy;
};

namespace WaitingRows {

// The queued writes that create, change or delete records of list, oldest first.
QList<WaitingRow> forList(const QList<QueuedMutation> &mutations, const WriteCatalog &catalog,
                          const QString &list);

// For each queued write that cannot be sent because a write it builds on was refused, is
// itself held, or is gone: the localId of that write (empty when it is gone).
QHash<QString, QString> blockers(const QList<QueuedMutation> &mutations);

} // namespace WaitingRows
