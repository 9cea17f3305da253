#pragma once

#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"
#include "spreadsheet/sheetrecords.h"
#include "workspace/workspacestore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// What the subjects and curriculum screen shows and sends, as plain functions the
// tests call without widgets.
namespace SubjectsRules {

enum class Pane { Directory, Allocations, Mine };

// The lists the screen reads, with the same parameters as the sync-down prefetch.
ListRequest subjectsList();
// Allocations come grouped by section; a school without any may answer 404.
ListRequest allocationsList();
ListRequest myAllocationsList(const QString &teacherId);
ListRequest classesList();
ListRequest teachersList();

// The allocations and class arms of a grouped reply, in order.
QJsonArray flattened(const QJsonArray &groups);

// A reply the offline cache gave for another query of the same path holds other teachers'
// records; only the records that answer this query are kept, so a teacher never sees (or
// opens the score sheet of) someone else's allocation.
QJsonArray allocationsOf(const QJsonArray &allocations, const QString &teacherId);
QJsonArray teachersAmong(const QJsonArray &staff);

// Display texts.
QString staffName(const QJsonValue &staff); // "First Surname", "—" when missing
QString subjectLabel(const QJsonObject &subject); // "Further Mathematics (FMTH)"
QString classLabel(const QJsonValue &schoolClass); // "JSS 1 A"
QString sectionName(const QJsonObject &subject); // "All Sections" when it has none
QString subjectTile(const QJsonObject &subject); // two letters of the code, else of the name
QString statusText(const QJsonObject &subject); // "ACTIVE"
bool isActive(const QJsonObject &record);
QString allocationStatus(const QJsonObject &allocation); // "Portal Active" for "active"
QString sessionAndTerm(const QJsonObject &allocation); // "2025/2026 / 1st"
QString termLabel(const QJsonObject &term); // "1st term of 2025/2026"
bool matches(const QJsonObject &subject, const QString &search);
QString paneLabel(Pane pane, qsizetype count);

// The open score sheet tab of an allocation: "Mathematics Sheet", with the allocation as its param.
QString scoreSheetTab();
OpenTabOptions scoreSheetOptions(const QJsonObject &allocation);

// The workbook the export writes: headings, then one row per subject.
QList<QStringList> exportRows(const QJsonArray &subjects);
inline const QString exportSheetName = QStringLiteral("Curriculum");
inline const QString exportFileName = QStringLiteral("Quillory_School_Subjects.xlsx");

// One row of an imported sheet; an empty section means every section.
struct ImportRow
{
    int rowNumber = 0;
    QString name;
    QString code;
    QString section;
};
// Heading alternatives are tried in order ("Subject Name", then "Name"); a row without a
// section takes the first section's name; "All Sections" stays for every section.
QList<ImportRow> importRows(const QList<SheetRecords::Record> &records, const QString &firstSection);
inline const QString allSectionsText = QStringLiteral("All Sections");

// What an import will send and what it leaves out, said before anything is sent.
struct ImportPlan
{
    QList<ImportRow> kept;
    QStringList leftOut; // "Row 4: no subject name", "Row 6: no section named College"
};
ImportPlan planImport(const QList<ImportRow> &rows, const QStringList &sectionNames);

// Form checks: the problem to show, or empty when the form may be sent.
QString subjectFormProblem(const QString &name);
QString allocationFormProblem(const QString &subjectId, const QString &classId, const QString &teacherId,
                              const QString &session, const QString &term);

// The default term of an allocation: the chosen session's active term, else its first.
QString preferredTerm(const QJsonArray &terms, const QString &sessionName);
// The terms of the chosen session only.
QJsonArray termsOf(const QJsonArray &terms, const QString &sessionName);

struct SubjectFields
{
    QString name;
    QString code;
    QString sectionId; // empty for every section
    QString sectionName;
};
WriteDescriptor createSubjectWrite(const SubjectFields &fields);
WriteDescriptor updateSubjectWrite(const QString &subjectId, const SubjectFields &fields);
WriteDescriptor statusWrite(const QJsonObject &subject);
WriteDescriptor importWrite(const QList<ImportRow> &rows);

struct AllocationFields
{
    QJsonObject subject;
    QJsonObject schoolClass;
    QJsonObject teacher;
    QString sessionId;
    QString termId;
    QString periodName; // "1st term of 2025/2026", for the user's eyes while it waits
};
WriteDescriptor allocationWrite(const AllocationFields &fields);

QList<WriteKind> writeKinds();
inline const QString subjectsListName = QStringLiteral("subjects");
inline const QString allocationsListName = QStringLiteral("allocations");

} // namespace SubjectsRules
