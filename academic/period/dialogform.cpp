#include "academic/period/dialogform.h"

#include <QDateEdit>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
// The earliest day stands for "not chosen yet", shown as an empty field.
const QDate unset(1900, 1, 1);
} // namespace

QLabel *DialogForm::fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"fieldLabel"_s);
    return label;
}

QDateEdit *DialogForm::dateField(QWidget *parent)
{
    auto *field = new QDateEdit(parent);
    field->setCalendarPopup(true);
    field->setDisplayFormat(u"yyyy-MM-dd"_s);
    field->setMinimumDate(unset);
    field->setSpecialValueText(u" "_s);
    clearDate(field);
    return field;
}

std::optional<QDate> DialogForm::dateOf(const QDateEdit *field)
{
    const QDate date = field->date();
    return date == unset ? std::nullopt : std::optional(date);
}

void DialogForm::clearDate(QDateEdit *field)
{
    field->setDate(unset);
}

QLabel *DialogForm::errorLine(QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setObjectName(u"fieldProblem"_s);
    line->setWordWrap(true);
    return line;
}

void DialogForm::showError(QLabel *line, const QString &text)
{
    // The line keeps its place, so the dialog does not change size under the user.
    line->setText(text);
}
