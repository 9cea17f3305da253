/*
 * Decides who may manage whom, checks what forms and sheets contain, and turns changes into
 * writes, all in functions that keep no state between calls. Questions of permission rest on two
 * numbers: the rank of the member or role, and the rank the user manages from. Form values and
 * sheet rows become write descriptors here, and writeKinds describes the same methods and paths
 * for the queue, so a change to one must be made in the other as well.
 */
#include "people/staff/staffrules.h"

#include "core/signindetails.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace StaffRules {

namespace {

// A missing field, or one that is not a string, reads as empty, so callers test for emptiness and
// not for absence.
QString text(const QJsonObject &record, const char *field)
{
    return record.value(QLatin1String(field)).toString();
}

// As the server ranks them: directors, then heads and governors, then officers, then the rest.
int rank(const QString &role, bool universal)
{
    // The flag outweighs the role: a universal director recorded as a teacher still ranks 5.
    if (universal)
        return 5;
    if (role == u"director"_s)
        return 4;
    if (QStringList { u"principal"_s, u"head-master"_s, u"head-mistress"_s, u"proprietor"_s, u"chairman"_s }
            .contains(role))
        return 3;
    // The three permission names are also role names, and as roles they rank 2. The comparison is
    // exact, so callers pass the role in lower case.
    if (delegablePermissions().contains(role))
        return 2;
    // An unknown or empty role lands here too.
    return 1;
}

// Lower-cased, so that callers can compare with the lower-case names used here.
QStringList permissionsOf(const QJsonObject &user)
{
    QStringList permissions;
    for (const QJsonValue &permission : user.value("permissions"_L1).toArray())
        permissions.append(permission.toString().toLower());
    return permissions;
}

// The rank the user manages from: a head or director by role, an admin officer by role or permission.
int managingRank(const QJsonObject &user)
{
    const QString role = text(user, "staffType").toLower();
    const bool universal = user.value("isUniversalDirector"_L1).toBool();
    // This list is narrower than rank 3: a proprietor or chairman ranks 3 as someone to be
    // managed, yet manages from 0 unless the admin-officer permission or the universal flag says
    // otherwise.
    static const QStringList managers
        = { u"director"_s, u"principal"_s, u"head-master"_s, u"head-mistress"_s, u"admin-officer"_s };
    if (universal || managers.contains(role))
        return rank(role, universal);
    // 0 lies below the lowest rank, 1, so such a user manages nobody. A teacher with the
    // permission manages from 2, as an admin officer does.
    return permissionsOf(user).contains(u"admin-officer"_s) ? 2 : 0;
}

// A role can be given only from strictly above it. A principal, at 3, may give "finance-officer"
// (2) but not "head-master" (3); an admin officer, at 2, may give "teacher" (1) but not
// "exam-officer" (2).
bool mayGiveRole(const QJsonObject &user, const QString &role)
{
    const int from = managingRank(user);
    if (rank(role, false) >= 3 && from < 4)
        return false;
    return rank(role, false) < from;
}

// A column the sheet lacks reads as empty, just as a blank cell does.
QString cell(const SheetRecords::Record &record, const QString &column)
{
    return record.values.value(column).trimmed();
}

} // namespace

// The limit holds for one request; the staff page goes through the further pages with
// loadAllPages.
ListRequest staffList()
{
    return { u"/staff"_s, { { u"limit"_s, 300 } }, u"staffMembers"_s, u"Failed to load staff directory."_s };
}

// "director" is left out, so it is not offered as a new role and a sheet cannot bring it in, since
// roleFromText checks against this list. filterRoles adds it back so that directors can be found.
QStringList assignableRoles()
{
    return { u"principal"_s,    u"head-master"_s,     u"head-mistress"_s, u"admin-officer"_s,
             u"exam-officer"_s, u"finance-officer"_s, u"teacher"_s,       u"non-academic"_s,
             u"librarian"_s,    u"counselor"_s,       u"proprietor"_s,    u"chairman"_s };
}

QStringList filterRoles()
{
    return QStringList { u"director"_s } + assignableRoles();
}

// rank also reads this list, so a name added here becomes a permission to hand out and lifts the
// role of that name to rank 2.
QStringList delegablePermissions()
{
    return { u"exam-officer"_s, u"finance-officer"_s, u"admin-officer"_s };
}

QString roleText(const QString &role)
{
    QString shown = role;
    // Only the first hyphen is replaced: "head-master" becomes "head master", and a role with two
    // would keep its second.
    const qsizetype hyphen = shown.indexOf(u'-');
    if (hyphen >= 0)
        shown[hyphen] = u' ';
    return shown;
}

// Empty parts are dropped before joining, so "Ada", no other name and "Obi" give "Ada Obi" with a
// single space.
QString fullName(const QJsonObject &staff)
{
    QStringList parts;
    for (const char *field : { "firstName", "otherName", "surname" }) {
        const QString part = text(staff, field).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ');
}

// Takes the first two characters of the full name: "Ada Obi" gives "AD", and an empty name gives
// an empty string.
QString initials(const QJsonObject &staff)
{
    return fullName(staff).left(2).toUpper();
}

QStringList subjectNames(const QJsonObject &staff)
{
    QStringList names;
    for (const QJsonValue &assignment : staff.value("subjectAssign"_L1).toArray()) {
        // A subject that is not an object, such as a bare id, yields no name and is left out.
        const QString name = assignment[u"subject"_s].toObject().value("subjectName"_L1).toString();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QStringList classLabels(const QJsonObject &staff)
{
    QStringList labels;
    for (const QJsonValue &assignment : staff.value("classAssign"_L1).toArray()) {
        const QJsonObject schoolClass = assignment[u"class"_s].toObject();
        // Trimmed after joining, so a class with the code "P4" and no subclass reads "P4", and one
        // with neither comes out empty and is dropped.
        const QString label
            = QStringList { text(schoolClass, "code"), text(schoolClass, "subclass") }.join(u' ').trimmed();
        if (!label.isEmpty())
            labels.append(label);
    }
    return labels;
}

bool matches(const QJsonObject &staff, const QString &search, const QString &role)
{
    // Role and search must both let the member through. A blank search lets through everyone with
    // the role.
    if (role != u"ALL"_s && text(staff, "staffType").toLower() != role.toLower())
        return false;
    const QString wanted = search.trimmed().toLower();
    if (wanted.isEmpty())
        return true;
    // The values are searched one by one, so a match cannot run from one into the next. Subjects
    // count too: "math" finds whoever is assigned Mathematics.
    const QStringList haystack
        = QStringList { fullName(staff), text(staff, "email"), text(staff, "staffId") } + subjectNames(staff);
    for (const QString &candidate : haystack) {
        if (candidate.toLower().contains(wanted))
            return true;
    }
    return false;
}

bool mayManage(const QJsonObject &user, const QJsonObject &staff)
{
    // Nobody manages their own record here. The emptiness test keeps two records without an id
    // from passing for the same person.
    if (!text(user, "_id").isEmpty() && text(user, "_id") == text(staff, "_id"))
        return false;
    // The member's own universal flag counts as well. A universal director is a target of 5, which
    // no user lies above.
    const int target
        = rank(text(staff, "staffType").toLower(), staff.value("isUniversalDirector"_L1).toBool());
    const int from = managingRank(user);
    // Members of rank 3 and up need a director or universal director: a director, at 4, manages a
    // principal but not another director.
    if (target >= 3 && from < 4)
        return false;
    return target < from;
}

QStringList offeredRoles(const QJsonObject &user, const QString &currentRole)
{
    QStringList roles;
    for (const QString &role : assignableRoles()) {
        if (mayGiveRole(user, role))
            roles.append(role);
    }
    // The member's present role stays in the list even if the user could not give it, so the form
    // can show it. A universal director editing a director needs this, as "director" is not
    // assignable.
    if (!currentRole.isEmpty() && !roles.contains(currentRole))
        roles.prepend(currentRole);
    return roles;
}

// Heads and above may hand out all three permissions, others just those they hold by role or
// permission. A finance officer with the exam-officer permission may pass on both.
QStringList offeredPermissions(const QJsonObject &user)
{
    if (managingRank(user) >= 3)
        return delegablePermissions();
    QStringList held;
    for (const QString &permission : delegablePermissions()) {
        if (text(user, "staffType").toLower() == permission || permissionsOf(user).contains(permission))
            held.append(permission);
    }
    return held;
}

StaffForm formOf(const QJsonObject &staff)
{
    QStringList permissions;
    for (const QJsonValue &permission : staff.value("permissions"_L1).toArray())
        permissions.append(permission.toString());
    // Serves server records and refused payloads alike, since both use these field names. The form
    // knows two genders, so anything but exactly "Female", a missing value included, becomes
    // "Male".
    return { text(staff, "firstName"),
             text(staff, "surname"),
             text(staff, "otherName"),
             text(staff, "staffId"),
             text(staff, "email"),
             text(staff, "phoneNumber"),
             text(staff, "gender") == u"Female"_s ? u"Female"_s : u"Male"_s,
             text(staff, "staffType").toLower(),
             permissions };
}

// Gives the first problem in the order below; an empty string means that none was found.
QString formProblem(const StaffForm &form)
{
    // Asks for one @, no white space, and a dot with something on both sides after the @.
    // importRows has its own copy of the pattern, so the two must be changed together.
    static const QRegularExpression email(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    if (form.firstName.trimmed().isEmpty() || form.surname.trimmed().isEmpty())
        return u"Enter the first name and surname."_s;
    if (form.staffId.trimmed().isEmpty())
        return u"Enter the staff ID."_s;
    if (form.email.trimmed().isEmpty())
        return u"Enter the e-mail address the member will sign in with."_s;
    if (!email.match(form.email.trimmed()).hasMatch())
        return u"“%1” is not an e-mail address."_s.arg(form.email.trimmed());
    if (form.phoneNumber.trimmed().isEmpty())
        return u"Enter the phone number."_s;
    if (form.staffType.isEmpty())
        return u"Choose the role."_s;
    return {};
}

WriteDescriptor createWrite(const StaffForm &form)
{
    QJsonObject body { { u"firstName"_s, form.firstName.trimmed() },
                       { u"surname"_s, form.surname.trimmed() },
                       { u"otherName"_s, form.otherName.trimmed() },
                       { u"email"_s, form.email.trimmed() },
                       { u"phoneNumber"_s, form.phoneNumber.trimmed() },
                       { u"gender"_s, form.gender },
                       { u"staffType"_s, form.staffType },
                       { u"staffId"_s, form.staffId.trimmed() } };
    // With no permission chosen the field is left out altogether, not sent as an empty list.
    if (!form.permissions.isEmpty())
        body.insert(u"permissions"_s, QJsonArray::fromStringList(form.permissions));
    return { u"general"_s, u"CREATE"_s, "POST", u"/staff/create"_s, body, std::nullopt, {} };
}

// staffId is the record's id and goes into the path; the form's staffId is the number the school
// gives and goes into the body. Blank fields are sent too, so clearing the other name reaches the
// server.
WriteDescriptor updateWrite(const QString &staffId, const StaffForm &form)
{
    const QJsonObject body { { u"firstName"_s, form.firstName.trimmed() },
                             { u"surname"_s, form.surname.trimmed() },
                             { u"otherName"_s, form.otherName.trimmed() },
                             { u"staffId"_s, form.staffId.trimmed() },
                             { u"phoneNumber"_s, form.phoneNumber.trimmed() },
                             { u"email"_s, form.email.trimmed() },
                             { u"gender"_s, form.gender },
                             { u"staffType"_s, form.staffType } };
    return { u"general"_s, u"UPDATE"_s, "PUT", u"/staff/"_s + staffId, body, staffId, {} };
}

// Anything but exactly "active", a missing status included, turns into "active".
QString toggledStatus(const QJsonObject &staff)
{
    return text(staff, "status") == u"active"_s ? u"inactive"_s : u"active"_s;
}

WriteDescriptor statusWrite(const QJsonObject &staff)
{
    const QString id = text(staff, "_id");
    const QString status = toggledStatus(staff);
    // The new status travels in the address, for activating as well as deactivating, so there is
    // no body. The last object holds the two fields that the staff.status label in writeKinds
    // reads.
    return { u"general"_s,
             u"UPDATE"_s,
             "PATCH",
             u"/staff/deactivate/%1?status=%2"_s.arg(id, status),
             QJsonValue::Undefined,
             id,
             QJsonObject { { u"fullName"_s, fullName(staff) }, { u"status"_s, status } } };
}

// Evens out spacing, case and underscores before looking the role up: " Head  Master" and
// "head_master" both become "head-master". Anything not assignable gives an empty string, which
// importRows reports.
QString roleFromText(const QString &typed)
{
    QString role = typed.simplified().toLower();
    role.replace(u' ', u'-').replace(u'_', u'-');
    if (role == u"counsellor"_s)
        role = u"counselor"_s;
    if (role == u"nonacademic"_s)
        role = u"non-academic"_s;
    return assignableRoles().contains(role) ? role : QString();
}

ImportRows importRows(const QList<SheetRecords::Record> &records)
{
    static const QRegularExpression email(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    ImportRows result;
    for (const SheetRecords::Record &record : records) {
        // The separate name columns win, and the full name fills what they leave empty. "Ada Grace
        // Obi" gives the first name "Ada" and the surname "Grace Obi"; a single word leaves the
        // surname empty and the row is left out.
        const QStringList full = cell(record, u"Full Name"_s).split(u' ', Qt::SkipEmptyParts);
        QString first = cell(record, u"First Name"_s);
        if (first.isEmpty())
            first = full.value(0);
        QString surname = cell(record, u"Surname"_s);
        if (surname.isEmpty())
            surname = cell(record, u"Last Name"_s);
        if (surname.isEmpty())
            surname = full.mid(1).join(u' ');
        const QString typedRole = cell(record, u"Role"_s);
        // A blank role means teacher, while one that was typed but not recognised stays empty and
        // is caught by the last check below.
        const QString role = typedRole.isEmpty() ? u"teacher"_s : roleFromText(typedRole);
        const QString address = cell(record, u"Email"_s);
        QString problem;
        if (first.isEmpty() || surname.isEmpty())
            problem = u"no first name or surname"_s;
        else if (cell(record, u"Staff ID"_s).isEmpty())
            problem = u"no staff ID"_s;
        else if (address.isEmpty())
            problem = u"no e-mail address to sign in with"_s;
        else if (!email.match(address).hasMatch())
            problem = u"“%1” is not an e-mail address"_s.arg(address);
        else if (cell(record, u"Phone"_s).isEmpty())
            problem = u"no phone number"_s;
        else if (role.isEmpty())
            problem = u"“%1” is not a staff role"_s.arg(typedRole);
        // A row with a problem is named by its row number and does not hold up the rest, which are
        // still collected.
        if (!problem.isEmpty()) {
            result.skipped.append(u"Row %1: %2"_s.arg(record.rowNumber).arg(problem));
            continue;
        }
        // "F" and "female" both count; anything else, a blank cell included, becomes "Male".
        const QString gender = cell(record, u"Gender"_s).toLower().startsWith(u'f') ? u"Female"_s : u"Male"_s;
        result.rows.append(QJsonObject { { u"firstName"_s, first },
                                         { u"surname"_s, surname },
                                         { u"staffId"_s, cell(record, u"Staff ID"_s) },
                                         { u"gender"_s, gender },
                                         { u"phoneNumber"_s, cell(record, u"Phone"_s) },
                                         { u"email"_s, address },
                                         { u"staffType"_s, role } });
    }
    return result;
}

// All rows go in one write. The key "staffArray" is read again by the form for refused imports and
// by the label in writeKinds, so it must be the same in all three.
WriteDescriptor importWrite(const QJsonArray &rows)
{
    return {
        u"general"_s, u"CREATE"_s, "POST", u"/staff/bulk-create"_s, QJsonObject { { u"staffArray"_s, rows } },
        std::nullopt, {}
    };
}

// The titles come first, and the rows below must keep their order. The role is written raw, hyphen
// and all, and the first five titles are columns that importRows also reads.
QList<QStringList> exportRows(const QList<QJsonObject> &staff)
{
    QList<QStringList> rows { { u"Staff ID"_s, u"Full Name"_s, u"Email"_s, u"Phone"_s, u"Role"_s,
                                u"Assigned Subjects"_s, u"Assigned Classes"_s, u"Status"_s } };
    for (const QJsonObject &member : staff) {
        rows.append({ text(member, "staffId"), fullName(member), text(member, "email"),
                      text(member, "phoneNumber"), text(member, "staffType"),
                      subjectNames(member).join(u", "_s), classLabels(member).join(u", "_s),
                      text(member, "status") });
    }
    return rows;
}

QList<WriteKind> writeKinds()
{
    const auto name = [](const QJsonObject &v) {
        return QStringList { v.value("firstName"_L1).toString(), v.value("surname"_L1).toString() }.join(
            u' ');
    };
    const QHash<QString, QString> labels {
        { u"firstName"_s, u"First Name"_s },     { u"surname"_s, u"Surname"_s },
        { u"staffId"_s, u"Staff ID"_s },         { u"email"_s, u"Email Address"_s },
        { u"phoneNumber"_s, u"Phone Number"_s }, { u"staffType"_s, u"Role"_s }
    };
    // The names given to the kinds are what StaffEditors registers its forms under; a form is
    // found for create, import and update only while they agree.
    WriteKind bulk { u"staff.import"_s,
                     "POST",
                     u"/staff/bulk-create"_s,
                     staffListName,
                     WaitingAction::Create,
                     [](const QJsonObject &v) -> QString {
                         return u"Import %1 staff"_s.arg(v.value("staffArray"_L1).toArray().size());
                     },
                     nullptr,
                     labels };
    bulk.timeoutMs = importTimeoutMs;
    // Replayed later, a create or an import hands out temporary passwords nobody is waiting
    // for on screen: the queue keeps them until they are shown.
    bulk.signInDetails
        = [](const QJsonValue &reply, const QJsonValue &) { return SignInDetails::fromReply(reply); };
    WriteKind create { u"staff.create"_s,
                       "POST",
                       u"/staff/create"_s,
                       staffListName,
                       WaitingAction::Create,
                       [name](const QJsonObject &v) -> QString { return u"New staff member "_s + name(v); },
                       name,
                       labels };
    // Name and e-mail come from the payload kept with the write, since the form is long gone when
    // a create is replayed.
    create.signInDetails = [name](const QJsonValue &reply, const QJsonValue &payload) {
        return SignInDetails::fromReply(reply, name(payload.toObject()),
                                        payload.toObject().value("email"_L1).toString());
    };
    return {
        create,
        bulk,
        { u"staff.update"_s, "PUT", u"/staff/*"_s, staffListName, WaitingAction::Change,
          [name](const QJsonObject &v) -> QString { return u"Update "_s + name(v); }, nullptr, labels },
        { u"staff.status"_s, "PATCH", u"/staff/deactivate/*"_s, staffListName, WaitingAction::Change,
          [](const QJsonObject &v) -> QString {
              // The status here is the new one, so "active" reads as "Activate" followed by the
              // member's name.
              return (v.value("status"_L1).toString() == u"active"_s ? u"Activate "_s : u"Deactivate "_s)
                  + v.value("fullName"_L1).toString();
          },
          nullptr, labels },
    };
}

} // namespace StaffRules
