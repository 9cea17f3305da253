#include "kit/formfields.h"

#include <QDateEdit>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
// The earliest day stands for "not chosen yet", shown as an empty field.
const QDate unset(1900, 1, 1);
} // namespace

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

QDateEdit *FormFields::dateField(QWidget *parent)
{
    auto *field = new QDateEdit(parent);
    field->setCalendarPopup(true);
    field->setDisplayFormat(u"yyyy-MM-dd"_s);
    field->setMinimumDate(unset);
    field->setSpecialValueText(u" "_s);
    clearDate(field);
    return field;
}

std::optional<QDate> FormFields::dateOf(const QDateEdit *field)
{
    const QDate date = field->date();
    return date == unset ? std::nullopt : std::optional(date);
}

void FormFields::clearDate(QDateEdit *field)
{
    field->setDate(unset);
}
