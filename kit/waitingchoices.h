#pragma once

#include "core/waitingrows.h"

#include <QList>
#include <QString>

class QComboBox;

// Records still waiting to be created, offered in a chooser after the others so that
// the user can build on them offline (a term under a session made offline).
namespace WaitingChoices {

// "2027/2028 (waiting to sync)"
QString text(const QString &name);
// Appends the creates among rows that the server has not refused; an item's value is the
// create's local id, which the queue replaces with the server's name for the record.
void addTo(QComboBox *chooser, const QList<WaitingRow> &rows);
// The chosen item's value: a waiting record's local id, else the item's text.
QString valueOf(const QComboBox *chooser);
// Chooses the item whose value is value; false when there is none.
bool choose(QComboBox *chooser, const QString &value);

} // namespace WaitingChoices
