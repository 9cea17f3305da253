#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class QComboBox;

// A chooser of records valued by their `_id`: a disabled first entry that asks for a choice,
// then the records in order.
namespace RecordChooser {

using Text = std::function<QString(const QJsonObject &record)>;

// Fills chooser anew and chooses wanted when it is among the records, else the first entry.
void fill(QComboBox *chooser, const QString &prompt, const QJsonArray &records, const Text &text,
          const QString &wanted);
// The chosen record's id; empty while the prompt is chosen.
QString chosenId(const QComboBox *chooser);
// Chooses the record with this id; false, and the prompt chosen, when there is none.
bool choose(QComboBox *chooser, const QString &id);

} // namespace RecordChooser
