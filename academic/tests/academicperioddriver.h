#pragma once

#include <QDate>
#include <QString>

class AcademicPeriodPage;
class QPushButton;
class RecordTable;

// Drives the academic period screen as a user would: fills and saves the create
// dialogs, finds rows and presses their buttons.
namespace AcademicPeriodDriver {

// Waits until no list is being read; false after the time-out.
bool settle(const AcademicPeriodPage &page);

// Opens the term form as the Create Term button does.
void openTermDialog(AcademicPeriodPage &page);
void saveSession(AcademicPeriodPage &page, const QString &title, QDate open, QDate close);
void saveTerm(AcademicPeriodPage &page, const QString &term, const QString &session, QDate open, QDate close);
void saveSection(AcademicPeriodPage &page, const QString &name);

// The first row whose cell in column reads text, or -1.
int rowWith(const RecordTable *table, int column, const QString &text);
// The "Make Active" button of a row, or null for the active row.
QPushButton *makeActiveButton(const RecordTable *table, int row);
QString actionText(const RecordTable *table, int row);
// The text of the open dialog's error line.
QString dialogError(const AcademicPeriodPage &page);

} // namespace AcademicPeriodDriver
