#pragma once

#include "core/mutationqueue.h"
#include "core/signindetails.h"
#include "core/writecatalog.h"
#include "kit/listload.h"
#include "spreadsheet/sheetrecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the student directory shows and sends, as plain functions the tests call without widgets.
namespace StudentsRules {

// Students come a page of this size at a time until the school's total is loaded; the
// first page has the sync down's parameters, so the offline cache answers it exactly.
constexpr int pageLimit = 500;
ListRequest studentsList();
ListRequest classesList();
ListRequest sessionsList();
// The class list reply's groups made one list of classes, in order.
QJsonArray flatClasses(const QJsonArray &groups);

// "JSS1 A": the code, then the arm when there is one.
QString classLabel(const QJsonObject &schoolClass);
// The present parts of first, middle and last name joined by single blanks.
QString fullName(const QJsonObject &student);
// "Okafor, Chidera Ada" as the table and the profile show a student.
QString listName(const QJsonObject &student);
QString initials(const QJsonObject &student);
// "JSS1 • A", "JSS1" or "N/A".
QString classCell(const QJsonObject &student);
QString guardianName(const QJsonObject &student);
QString guardianPhone(const QJsonObject &student);
bool isActive(const QJsonObject &student);

// What the profile shows beside the name: "N/A" for what the record lacks, the class arm as
// "JSS1 (A)", or "JSS1 (General)" for a class without arms.
struct Profile
{
    QString registrationNumber;
    QString status;
    QString classArm;
    QString gender;
    QString guardianName;
    QString guardianPhone;
};
Profile profile(const QJsonObject &student);

// Search (any part of the full name or registration number, any letter case), class
// ("ALL" or a class id) and gender ("ALL", "male" or "female").
struct Filter
{
    QString search;
    QString classId = QStringLiteral("ALL");
    QString gender = QStringLiteral("ALL");
};
bool matches(const QJsonObject &student, const Filter &filter);
// What the search looks through in a student: the full name and the registration number. A list
// searched as it is typed into works them out once per list, not for every student at each keystroke.
QStringList searchTexts(const QJsonObject &student);
// matches, with the student's searchTexts worked out beforehand.
bool matches(const QJsonObject &student, const QStringList &searchTexts, const Filter &filter);
QJsonArray filtered(const QJsonArray &students, const Filter &filter);

// The active students of a class: whom promotion moves and graduation may take.
QJsonArray activeInClass(const QJsonArray &students, const QString &classId);
// "JSS1 A (30)" with the class's active students counted.
QString promotionSourceLabel(const QJsonObject &schoolClass, const QJsonArray &students);
int promotedCount(const QJsonArray &students, const QString &classId, const QSet<QString> &excluded);

// Enrolment form values, as typed.
struct Enrolment
{
    QString firstName;
    QString lastName;
    QString middleName;
    QString gender = QStringLiteral("male");
    QString registrationNumber;
    QString classId;
    QString address;
    QString city;
    QString state;
    QString guardianName;
    QString guardianPhone;
    QString relationship;
    QString email;
    QString guardianEmail;
};
QString enrolmentProblem(const Enrolment &enrolment);
// The form's values for a student on record, to edit it.
Enrolment enrolmentOf(const QJsonObject &student);
// The form's values from an enrolment or edit body sent before, as typed then (an admission
// becoming an enrolment, a refused write being corrected).
Enrolment enrolmentSent(const QJsonObject &body);
// The section of a class when the class list holds it as a record.
QString sectionIdOf(const QJsonArray &classes, const QString &classId);
// Both keep the class's label beside the body, and an edit the registration number it cannot
// change, so a correction shows them before the school's classes are read again.
WriteDescriptor enrolWrite(const Enrolment &enrolment, const QJsonArray &classes);
WriteDescriptor editWrite(const QString &studentId, const Enrolment &changes, const QJsonArray &classes);
// Active becomes inactive; anything else (a graduate too) becomes active.
QString toggledStatus(const QJsonObject &student);
WriteDescriptor statusWrite(const QJsonObject &student);
WriteDescriptor promoteWrite(const QString &sessionId, const QString &fromClassId, const QString &toClassId,
                             const QStringList &excluded);
// The class graduated is kept beside the ids, for a correction to open on it.
WriteDescriptor graduateWrite(const QString &classId, const QStringList &studentIds);

// The sign-in details of an enrolment's or a reset's reply, named after the student when the reply is silent.
QList<SignInDetails> signInDetails(const QJsonValue &reply, const QJsonObject &student);

// Roster export: the heading row and one row per student, in list order.
QList<QStringList> rosterRows(const QJsonArray &students);

// The class a typed text names: the first whose label, else the first whose code, reads the same
// ignoring letter case and blanks ("jss1a" is "JSS1 A"; "JSS1" alone is the first arm of JSS1).
std::optional<QJsonObject> classTyped(const QString &typed, const QJsonArray &classes);

// One student of an import sheet.
struct ImportRow
{
    int sheetRow = 0;
    QJsonObject fields; // the row as it is sent, in the order the server reads it
    QString classLabel; // shown in the preview: the matched class, else what the sheet says
    bool classMatched = false;
    QString skipReason; // why the row is left out; empty when it is sent
};
// The row from a sheet record: every field the text its cell shows, trimmed; the class
// matched against the school's classes (label first, then code, ignoring case and blanks).
ImportRow importRow(const SheetRecords::Record &record, const QJsonArray &classes);
QList<ImportRow> importRows(const QList<SheetRecords::Record> &records, const QJsonArray &classes);
int rowsToSend(const QList<ImportRow> &rows);
// The check before sending: the problem with the first failing rule, else empty.
QString importProblem(const QList<ImportRow> &rows);
WriteDescriptor importWrite(const QList<ImportRow> &rows);
// The rows of an import sent before, numbered as below a heading row, each class matched again
// by the id sent against the school's classes as they are now.
QList<ImportRow> sentImportRows(const QJsonArray &sent, const QJsonArray &classes);
// Bulk writes may take the server a while; they must not be taken for a lost connection.
constexpr int bulkTimeoutMs = 120000;

// How the screen's writes look while they wait.
QList<WriteKind> writeKinds();
inline const QString studentsListName = QStringLiteral("students");

} // namespace StudentsRules
