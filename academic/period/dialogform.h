#pragma once

#include <QDate>

#include <optional>

class QDateEdit;
class QLabel;
class QLayout;
class QString;
class QWidget;

// Pieces the three create dialogs share: labelled fields, dates that may be
// left empty, and the line that shows a refusal inside the dialog.
namespace DialogForm {
QLabel *fieldLabel(const QString &text, QWidget *parent);
// A date field that starts empty; the calendar pops up to choose a day.
QDateEdit *dateField(QWidget *parent);
std::optional<QDate> dateOf(const QDateEdit *field);
void clearDate(QDateEdit *field);
QLabel *errorLine(QWidget *parent);
void showError(QLabel *line, const QString &text);
} // namespace DialogForm
