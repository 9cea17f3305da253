#pragma once

#include <QMessageBox>

// The program's message boxes: a plain QMessageBox, its text shown as written (never as
// markup), made wide enough that the window manager never cuts its title short, whatever
// the length of its text.
namespace MessageBox {
QMessageBox *make(QMessageBox::Icon icon, const QString &title, const QString &text,
                  QMessageBox::StandardButtons buttons, QWidget *parent);
// The width a box needs for its title on the title bar, buttons of the frame included.
int widthForTitle(const QString &title, const QFont &titleFont);
} // namespace MessageBox
