#pragma once

#include <QString>

class AdmissionsPage;
class QPushButton;
class RecordTable;

// Drives the admissions screen as a user would.
namespace AdmissionsDriver {

bool settle(const AdmissionsPage &page);
// The row of the table whose column shows text (its first line), or -1.
int rowWith(const RecordTable &table, int column, const QString &text);
// A row's button in the table's last column, by object name.
QPushButton *rowButton(const RecordTable &table, int row, const QString &name);
// Opens the applicants of the cycle with this title.
bool viewApplicants(AdmissionsPage &page, const QString &cycleTitle);
// Opens the dossier of the candidate with this name.
bool openDossier(AdmissionsPage &page, const QString &candidate);
// Waits until no write of the dossier or the decline dialog is under way.
bool decisionDone(const AdmissionsPage &page);

} // namespace AdmissionsDriver
