/*
 * Fills a combo box with a prompt at index 0 and records after it, each carrying its id as item
 * data, which chosenId() and choose() work on.
 */
#include "kit/recordchooser.h"

#include <QComboBox>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace RecordChooser {

void fill(QComboBox *chooser, const QString &prompt, const QJsonArray &records, const Text &text,
          const QString &wanted)
{
    // Also covers the choose() call below, so refilling emits no change signals; calling choose()
    // directly can.
    const QSignalBlocker quiet(chooser);
    chooser->clear();
    chooser->addItem(prompt, QString());
    if (auto *model = qobject_cast<QStandardItemModel *>(chooser->model()))
        model->item(0)->setEnabled(false);
    for (const QJsonValue &record : records)
        chooser->addItem(text(record.toObject()), record.toObject().value("_id"_L1).toString());
    choose(chooser, wanted);
}

QString chosenId(const QComboBox *chooser)
{
    return chooser->currentData().toString();
}

bool choose(QComboBox *chooser, const QString &id)
{
    // An empty id skips the search, as it would match the prompt's own empty data. Not found is
    // -1, which becomes index 0, the prompt.
    const int index = id.isEmpty() ? -1 : chooser->findData(id);
    chooser->setCurrentIndex(std::max(index, 0));
    return index > 0;
}

} // namespace RecordChooser
