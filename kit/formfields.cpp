/*
 * Makes the two kinds of text label a form uses, each with an object name that a style sheet can
 * select; hints also wrap.
 */
#include "kit/formfields.h"

#include <QLabel>

using namespace Qt::StringLiterals;

QLabel *FormFields::label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"fieldLabel"_s);
    return label;
}

QLabel *FormFields::hint(const QString &text, QWidget *parent)
{
    auto *hint = new QLabel(text, parent);
    hint->setObjectName(u"mutedText"_s);
    hint->setWordWrap(true);
    return hint;
}
