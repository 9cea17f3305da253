#pragma once

#include <QString>

class QPushButton;
class QWidget;

// The three button styles of the kit. The style sheet draws them from the
// "variant" property, so a button can change style without being rebuilt.
namespace Buttons {
QPushButton *primary(const QString &text, QWidget *parent = nullptr);
QPushButton *secondary(const QString &text, QWidget *parent = nullptr);
QPushButton *danger(const QString &text, QWidget *parent = nullptr);
// The text as written: an "&" in a button or tab caption would otherwise mark a keyboard mnemonic.
QString literalText(const QString &text);
} // namespace Buttons
