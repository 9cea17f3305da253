/*
 * Turns campus records and form values into the texts the campuses screen shows and the requests
 * it sends. On the way in, pageRequest describes one page for the server to cut and search, and
 * the functions taking a ListLoad or a record read the answer, with a fallback for what is absent.
 * On the way out, formProblem checks the fields, then addWrite or editWrite trims them into a
 * body. writeKinds lists the same four methods and paths that the write builders use, so a path
 * changed in one place must change in the other. Nothing here keeps state between calls.
 */
#include "admin/branches/branchrules.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace BranchRules {

namespace {

// A missing or non-string value gives an empty string, so the labels built from it in writeKinds
// still read, only without the name.
QString text(const QJsonObject &values, const QString &field)
{
    return values.value(field).toString().trimmed();
}

// Shared by add and edit. Blank fields are sent as empty strings rather than left out, so clearing
// the phone number in an edit reaches the request. The branch code is absent on purpose: addWrite
// puts it in itself.
QJsonObject editableBody(const Fields &fields)
{
    return { { u"branchName"_s, fields.name.trimmed() }, { u"address"_s, fields.address.trimmed() },
             { u"city"_s, fields.city.trimmed() },       { u"state"_s, fields.state.trimmed() },
             { u"lga"_s, fields.lga.trimmed() },         { u"phoneNumber"_s, fields.phone.trimmed() },
             { u"email"_s, fields.email.trimmed() },     { u"description"_s, fields.description.trimmed() } };
}

} // namespace

ListRequest pageRequest(int page, int pageSize, const QString &search)
{
    QueryParams params { { u"page"_s, page }, { u"limit"_s, pageSize } };
    // A search of spaces alone counts as no search, and q is then left out instead of being sent
    // empty.
    if (!search.trimmed().isEmpty())
        params.append({ u"q"_s, search.trimmed() });
    ListRequest request { u"/branches"_s, params, u"data"_s, u"Failed to load campus branches."_s };
    request.exactOnly = true;
    return request;
}

// Falls back to the number of records loaded when the answer has no numeric total, so "Showing 4
// of 4" still adds up without a pagination block.
qint64 matchingTotal(const ListLoad &load)
{
    const QJsonValue total = load.body.value("pagination"_L1).toObject().value("totalItems"_L1);
    return total.isDouble() ? total.toInteger() : load.records.size();
}

// An answer without a summary gives zeros, since a missing JSON value reads as an empty object and
// then as 0.
Figures figuresOf(const ListLoad &load)
{
    const QJsonObject summary = load.body.value("summary"_L1).toObject();
    return { summary.value("totalBranches"_L1).toInteger(), summary.value("mainBranches"_L1).toInteger(),
             summary.value("satellites"_L1).toInteger() };
}

// A negative satellite count is raised to zero: -1 with no main campus reads "0 Satellites".
QString campusNote(const Figures &figures)
{
    const QString satellites = u"%1 Satellites"_s.arg(std::max<qint64>(0, figures.satellites));
    return figures.mainCampuses > 0 ? u"1 Main Campus, "_s + satellites : satellites;
}

// Covers only the records passed in, not the whole school. Counts that are missing or not numbers
// add nothing: 120, null and 80 give 200.
QString pageSum(const QJsonArray &branches, const QString &field)
{
    qint64 sum = 0;
    for (const QJsonValue &branch : branches) {
        const QJsonValue count = branch.toObject().value(field);
        if (count.isDouble())
            sum += count.toInteger();
    }
    return QLocale().toString(sum);
}

QString showingText(qsizetype loaded, qint64 total)
{
    return u"Showing %1 of %2 campuses"_s.arg(loaded).arg(total);
}

bool isMain(const QJsonObject &branch)
{
    return branch.value("isMainBranch"_L1).toBool();
}

// Blank parts are dropped before joining, so no stray commas appear: an empty address with Lekki
// and Lagos gives "Lekki, Lagos".
QString addressLine(const QJsonObject &branch)
{
    QStringList parts;
    for (const auto field : { "address"_L1, "city"_L1, "state"_L1 }) {
        if (const QString part = branch.value(field).toString().trimmed(); !part.isEmpty())
            parts.append(part);
    }
    return parts.isEmpty() ? u"No address on file"_s : parts.join(u", "_s);
}

QString headOfSchool(const QJsonObject &branch)
{
    const QJsonObject manager = branch.value("branchManager"_L1).toObject();
    const QString joined = manager.value("firstName"_L1).toString().trimmed() + u' '
        + manager.value("lastName"_L1).toString().trimmed();
    // The second trim removes the joining space when one name is missing. With both missing, only
    // that space is left, and it trims to empty, which gives "Unassigned".
    const QString name = joined.trimmed();
    return name.isEmpty() ? u"Unassigned"_s : name;
}

QString textOrDash(const QJsonValue &value)
{
    // Numbers must be handled first, because toString on a numeric JSON value returns an empty
    // string and the count would show as a dash. A count of 0 therefore shows as "0", while null
    // and blank text show the dash.
    if (value.isDouble())
        return QLocale().toString(value.toInteger());
    const QString shown = value.toString().trimmed();
    return shown.isEmpty() ? u"—"_s : shown;
}

// The match is exact and case-sensitive. Every other value, a missing status included, falls
// through to Inactive.
Status statusOf(const QJsonObject &branch)
{
    const QString status = branch.value("status"_L1).toString();
    if (status == "active"_L1)
        return { u"Active"_s, StatusTone::Active };
    if (status == "pending_verification"_L1)
        return { u"Pending Verification"_s, StatusTone::Pending };
    return { u"Inactive"_s, StatusTone::Inactive };
}

QString emptyTitle()
{
    return u"No campuses found"_s;
}

QString emptyDescription(const QString &search)
{
    return search.trimmed().isEmpty() ? u"This school has no additional branches configured yet."_s
                                      : u"No satellite branches match your search criteria."_s;
}

QString schoolIdOf(const std::optional<QJsonObject> &school)
{
    if (!school)
        return {};
    // An `_id` that is missing, empty or not a string reads as empty here, and `id` is tried next.
    const QString id = school->value("_id"_L1).toString();
    return id.isEmpty() ? school->value("id"_L1).toString() : id;
}

// The values are matched to the members of Fields by position. All are strings, so a swapped pair
// would still compile and put, say, the city in the state field. Nothing is trimmed here; that
// happens when a write is built.
Fields fieldsOf(const QJsonObject &branch)
{
    return { branch.value("branchName"_L1).toString(),  branch.value("branchCode"_L1).toString(),
             branch.value("address"_L1).toString(),     branch.value("city"_L1).toString(),
             branch.value("state"_L1).toString(),       branch.value("lga"_L1).toString(),
             branch.value("phoneNumber"_L1).toString(), branch.value("email"_L1).toString(),
             branch.value("description"_L1).toString() };
}

bool isEmail(const QString &text)
{
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return pattern.match(text.trimmed()).hasMatch();
}

// Reports one problem at a time, the name first. The e-mail is optional, so it is checked only
// when something was typed.
QString formProblem(const Fields &fields)
{
    if (fields.name.trimmed().isEmpty())
        return u"Enter the branch name."_s;
    if (!fields.email.trimmed().isEmpty() && !isEmail(fields.email))
        return u"Enter a valid e-mail address, such as campus@school.edu.ng."_s;
    return {};
}

WriteDescriptor addWrite(const Fields &fields, const QString &schoolId)
{
    QJsonObject body = editableBody(fields);
    // A blank code is left out of the body altogether, unlike the other optional fields, which go
    // as empty strings.
    if (!fields.code.trimmed().isEmpty())
        body.insert(u"branchCode"_s, fields.code.trimmed());
    body.insert(u"schoolId"_s, schoolId);
    return { u"general"_s, u"CREATE"_s, "POST", u"/branches"_s, body, std::nullopt, {} };
}

WriteDescriptor editWrite(const QString &branchId, const Fields &fields)
{
    return {
        u"general"_s, u"UPDATE"_s, "PUT", u"/branches/"_s + branchId, editableBody(fields), branchId, {}
    };
}

// The request has no body, so the name travels in the separate last object, under the same
// branchName key that the labels in writeKinds look up.
WriteDescriptor deleteWrite(const QString &branchId, const QString &name)
{
    return { u"general"_s,
             u"DELETE"_s,
             "DELETE",
             u"/branches/"_s + branchId,
             QJsonValue::Undefined,
             branchId,
             QJsonObject { { u"branchName"_s, name } } };
}

// Shares the UPDATE action with editWrite; the PATCH method and the longer path are what tell the
// two apart in writeKinds.
WriteDescriptor setMainWrite(const QString &branchId, const QString &name)
{
    return { u"general"_s,
             u"UPDATE"_s,
             "PATCH",
             u"/branches/"_s + branchId + u"/set-main"_s,
             QJsonValue::Undefined,
             branchId,
             QJsonObject { { u"branchName"_s, name } } };
}

QList<WriteKind> writeKinds()
{
    const QHash<QString, QString> labels { { u"branchName"_s, u"Branch Name"_s },
                                           { u"branchCode"_s, u"Branch Code"_s },
                                           { u"email"_s, u"Email"_s },
                                           { u"phoneNumber"_s, u"Phone"_s },
                                           { u"schoolId"_s, u"School"_s } };
    // Captured by value in each entry below, because the returned list outlives this local.
    const auto name = [](const QJsonObject &v) -> QString { return text(v, u"branchName"_s); };
    return {
        { u"branch.add"_s, "POST", u"/branches"_s, listName, WaitingAction::Create,
          [name](const QJsonObject &v) -> QString { return u"New campus "_s + name(v); }, name, labels },
        { u"branch.edit"_s, "PUT", u"/branches/*"_s, listName, WaitingAction::Change,
          [name](const QJsonObject &v) -> QString { return u"Edit campus "_s + name(v); }, nullptr, labels },
        { u"branch.delete"_s, "DELETE", u"/branches/*"_s, listName, WaitingAction::Delete,
          [name](const QJsonObject &v) -> QString { return u"Delete campus "_s + name(v); } },
        { u"branch.setMain"_s, "PATCH", u"/branches/*/set-main"_s, listName, WaitingAction::Change,
          [name](const QJsonObject &v) -> QString { return u"Make "_s + name(v) + u" the main campus"_s; } },
    };
}

} // namespace BranchRules
