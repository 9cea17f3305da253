#pragma once

class QLabel;
class QString;
class QWidget;

// The labels the forms share; dates are DateFields (kit/datefield.h).
namespace FormFields {
QLabel *label(const QString &text, QWidget *parent);
// A muted line under a field that says what it expects.
QLabel *hint(const QString &text, QWidget *parent);
} // namespace FormFields
