/*
 * Keeps a cell's record as a dynamic property of its widget, so that a button nested inside finds
 * it by walking up its parents.
 */
#include "kit/recordcolumn.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr char recordProperty[] = "quilloryRecord";
}

QJsonObject RecordCell::recordOf(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (const QVariant record = widget->property(recordProperty); record.isValid())
            return record.toJsonObject();
    }
    // No ancestor was bound: the record is empty.
    return {};
}

void RecordCell::bind(QWidget *cell, const QJsonObject &record)
{
    cell->setProperty(recordProperty, record);
}
