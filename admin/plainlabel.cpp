/*
 * Makes a label whose format is fixed to plain text, so markup shows literally.
 */
#include "admin/plainlabel.h"

#include <QLabel>

QLabel *plainLabel(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}
