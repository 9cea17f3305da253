/*
 * Adds waiting creates to a combo box and reads or sets its choice by value. An item with data
 * counts by that data, one without by its text, and valueOf() and choose() must keep to the same
 * rule.
 */
#include "kit/waitingchoices.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace WaitingChoices {

QString text(const QString &name)
{
    return name + u" (waiting to sync)"_s;
}

void addTo(QComboBox *chooser, const QList<WaitingRow> &rows)
{
    for (const WaitingRow &row : rows) {
        // A row with no record name has nothing to show, and one blocked by a refused write can't
        // be built on.
        if (row.action == WaitingAction::Create && row.status != MutationStatus::Failed
            && row.blockedBy.isEmpty() && !row.recordName.isEmpty())
            chooser->addItem(text(row.recordName), row.localId);
    }
}

QString valueOf(const QComboBox *chooser)
{
    const QVariant value = chooser->currentData();
    return value.isValid() ? value.toString() : chooser->currentText();
}

bool choose(QComboBox *chooser, const QString &value)
{
    for (int i = 0; i < chooser->count(); ++i) {
        const QVariant data = chooser->itemData(i);
        if ((data.isValid() ? data.toString() : chooser->itemText(i)) == value) {
            chooser->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

} // namespace WaitingChoices
