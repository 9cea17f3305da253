#pragma once

#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the branch campuses screen shows and sends, as plain functions the tests call without widgets.
namespace BranchRules {

inline const QString listName = QStringLiteral("branches");
inline constexpr int firstPageSize = 9;
inline constexpr int searchPauseMs = 450;

// One page of the campuses, as the server pages and searches them; the offline cache's copy
// of another page or search is no answer for it.
ListRequest pageRequest(int page, int pageSize, const QString &search);
// The server's count of the campuses that match the search.
qint64 matchingTotal(const ListLoad &load);

// The school's campus figures, as the server counts them over every campus.
struct Figures
{
    qint64 campuses = 0;
    qint64 mainCampuses = 0;
    qint64 satellites = 0;
};
Figures figuresOf(const ListLoad &load);
// "1 Main Campus, 11 Satellites", or "12 Satellites" for a school without a main campus.
QString campusNote(const Figures &figures);
// The sum of a count over the campuses loaded, in the regional number format.
QString pageSum(const QJsonArray &branches, const QString &field);
QString showingText(qsizetype loaded, qint64 total);

bool isMain(const QJsonObject &branch);
// "12 Marina Road, Lekki, Lagos", or "No address on file".
QString addressLine(const QJsonObject &branch);
// The manager's names, or "Unassigned".
QString headOfSchool(const QJsonObject &branch);
QString textOrDash(const QJsonValue &value);
enum class StatusTone { Active, Pending, Inactive };
struct Status
{
    QString text;
    StatusTone tone;
};
Status statusOf(const QJsonObject &branch);
QString emptyTitle();
QString emptyDescription(const QString &search);

// The current school's id: its `_id`, else `id`; empty without a school.
QString schoolIdOf(const std::optional<QJsonObject> &school);

struct Fields
{
    QString name;
    QString code;
    QString address;
    QString city;
    QString state;
    QString lga;
    QString phone;
    QString email;
    QString description;
};
Fields fieldsOf(const QJsonObject &branch);
bool isEmail(const QString &text);
// The form's check: the problem to show, or empty when it may be sent.
QString formProblem(const Fields &fields);

WriteDescriptor addWrite(const Fields &fields, const QString &schoolId);
// The code is never sent: it is fixed once given.
WriteDescriptor editWrite(const QString &branchId, const Fields &fields);
WriteDescriptor deleteWrite(const QString &branchId, const QString &name);
WriteDescriptor setMainWrite(const QString &branchId, const QString &name);
QList<WriteKind> writeKinds();

} // namespace BranchRules
