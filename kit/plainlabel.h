#pragma once

class QLabel;
class QString;
class QWidget;

// A label for a text that came from the server or the user: shown as written, never read as rich
// text, and named for the style sheet and for tests.
namespace PlainLabel {
QLabel *make(const QString &text, const QString &objectName, QWidget *parent);
} // namespace PlainLabel
