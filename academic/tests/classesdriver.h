#pragma once

#include <QString>
#include <QStringList>

class ClassesPage;
class QPushButton;

// Drives the classes screen as a user would: reads the cards, fills and saves the dialogs.
namespace ClassesDriver {

// Waits until no list is being read; false after the time-out.
bool settle(const ClassesPage &page);
// The titles of the cards shown, in order ("JSS 1 (Gold)").
QStringList cardTitles(const ClassesPage &page);
// A text shown on each card, by the label's object name ("classFormMaster").
QStringList cardTexts(const ClassesPage &page, const QString &label);
// The named button of the card with this title; null when no card has it.
QPushButton *cardButton(const ClassesPage &page, const QString &title, const QString &button);

void saveClass(ClassesPage &page, const QString &code, const QString &subclass);
void saveBulk(ClassesPage &page, const QString &level, const QString &arms);
// The text of the open dialog's problem line.
QString dialogError(const ClassesPage &page);
bool anyDialogOpen(const ClassesPage &page);

} // namespace ClassesDriver
