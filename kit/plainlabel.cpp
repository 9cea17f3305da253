/*
 * Creates a label and fixes its format to plain text, since QLabel otherwise detects rich text by
 * itself.
 */
#include "kit/plainlabel.h"

#include <QLabel>

namespace PlainLabel {

QLabel *make(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace PlainLabel
