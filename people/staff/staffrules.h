#pragma once

#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"
#include "spreadsheet/sheetrecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the staff directory shows and sends, as plain functions the tests call without widgets.
// The server decides who may manage whom; the rules here only spare the user buttons it would refuse.
namespace StaffRules {

inline const QString staffListName = QStringLiteral("staff");

// GET /staff with limit 300, as the sync down prefetches it.
ListRequest staffList();

QStringList assignableRoles();
// "director", then the assignable roles.
QStringList filterRoles();
QStringList delegablePermissions();
// "head master" for "head-master".
QString roleText(const QString &role);

QString fullName(const QJsonObject &staff);
// The first two characters of the full name, in capitals.
QString initials(const QJsonObject &staff);
QStringList subjectNames(const QJsonObject &staff);
QStringList classLabels(const QJsonObject &staff);

// The search over name, e-mail, staff id and subjects, and the role filter ("ALL" or a role),
// both ignoring case.
bool matches(const QJsonObject &staff, const QString &search, const QString &role);

// What the signed-in user may do to a member, as the server's rule has it: nobody acts on
// themselves, a director on everyone below, a head on the officers and staff, an admin officer
// on teachers, non-academic staff, librarians and counsellors.
bool mayManage(const QJsonObject &user, const QJsonObject &staff);
// The roles the form offers the user; editing a member whose role is not among them lists it first.
QStringList offeredRoles(const QJsonObject &user, const QString &currentRole = {});
// The permissions the user may give: those they hold, all of them for a head.
QStringList offeredPermissions(const QJsonObject &user);

struct StaffForm
{
    QString firstName;
    QString surname;
    QString otherName;
    QString staffId;
    QString email;
    QString phoneNumber;
    QString gender;
    QString staffType;
    QStringList permissions;
};
// The form's values from a member's record, or from a create or update the form sent (they name
// their fields alike): gender "Male" unless "Female", the role in lower case.
StaffForm formOf(const QJsonObject &staff);
// The form's one check: the problem to show, or empty. Staff sign in with their e-mail, so it is required.
QString formProblem(const StaffForm &form);
WriteDescriptor createWrite(const StaffForm &form);
WriteDescriptor updateWrite(const QString &staffId, const StaffForm &form);
// "inactive" for an active member, "active" for anyone else.
QString toggledStatus(const QJsonObject &staff);
WriteDescriptor statusWrite(const QJsonObject &staff);

// A spreadsheet read for a bulk import: the rows to send and, for each row left out, why.
struct ImportRows
{
    QJsonArray rows;
    QStringList skipped; // "Row 4: no e-mail address"
};
// Reads each cell as the spreadsheet shows it (staff ids and phone numbers keep their
// zeros) and maps the role text to a role, or leaves the row out.
ImportRows importRows(const QList<SheetRecords::Record> &records);
// The role a spreadsheet's text names ("Head Master", "NON ACADEMIC", "Counsellor"); empty when none.
QString roleFromText(const QString &text);
// An import of many staff may take the server longer than a single write: waiting the usual
// time-out would queue, and later repeat, an import the server is still writing.
constexpr int importTimeoutMs = 120000;
WriteDescriptor importWrite(const QJsonArray &rows);

// The directory as a workbook's rows: the heading row, then one row per member given.
QList<QStringList> exportRows(const QList<QJsonObject> &staff);

QList<WriteKind> writeKinds();

} // namespace StaffRules
