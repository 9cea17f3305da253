#pragma once

#include <QDate>

#include <optional>

class QDateEdit;
class QLabel;
class QString;
class QWidget;

// Fields the forms share: labels, and dates that may be left empty.
namespace FormFields {
QLabel *label(const QString &text, QWidget *parent);
// A muted line under a field that says what it expects.
QLabel *hint(const QString &text, QWidget *parent);
// A date field that starts empty; the calendar pops up to choose a day.
QDateEdit *dateField(QWidget *parent);
std::optional<QDate> dateOf(const QDateEdit *field);
void clearDate(QDateEdit *field);
} // namespace FormFields
