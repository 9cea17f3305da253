/*
 * Handles requests that add, import, edit, activate or deactivate staff accounts and reset their
 * passwords. A body passes through staffInput, which trims and checks it into a StaffInput; caller
 * and target load the two members concerned, and StaffRules decides whether the one may act on the
 * other. The helpers throw HttpError to refuse, so a handler that reaches its write has passed its
 * checks. Work that hashes a password needs a slot from HashingSlots, asked for after the other
 * checks. The temporary password goes out in the reply, while the table gets its hash.
 */
#include "routes/staffroutes.h"

#include "auth/hashingslots.h"
#include "auth/passwordhasher.h"
#include "auth/temporarypassword.h"
#include "http/httperror.h"
#include "http/router.h"
#include "routes/currentpassword.h"
#include "routes/staffrecord.h"
#include "routes/staffrules.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxNameLength = 60;
constexpr int MaxEmailLength = 120;
constexpr int MaxPhoneLength = 20;
constexpr int MaxStaffNumberLength = 30;
constexpr int MaxImportRows = 200;

// A staff member as a create, an edit or an import row gives them.
struct StaffInput
{
    QString firstName;
    QString surname;
    QString otherName;
    QString email;
    QString phoneNumber;
    QString gender;
    QString staffType;
    QString staffNumber;
    QStringList permissions;

    // An empty other name leaves a double space in the joined text, which simplified() closes:
    // "Ada", "" and "Obi" come out as "Ada Obi".
    QString fullName() const { return QStringList { firstName, otherName, surname }.join(u' ').simplified(); }
};

// An absent field and one holding nothing but spaces are both empty after the trim, and both get
// the same 422.
QString requiredField(const JsonBody &body, const QString &field, int maxLength, const QString &name)
{
    const QString text = body.optionalText(field, maxLength).value_or(QString()).trimmed();
    if (text.isEmpty())
        throw HttpError(422, u"Enter the %1."_s.arg(name));
    return text;
}

// A spreadsheet may hold a staff number as a number; it is the same number as text.
QString staffNumberOf(const JsonBody &body)
{
    const QJsonValue value = body.object().value(u"staffId"_s);
    // The whole-number cast keeps a decimal point or exponent out of the text: a cell holding 1042
    // becomes "1042" and compares equal to the same ID typed as text.
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return requiredField(body, u"staffId"_s, MaxStaffNumberLength, u"staff ID"_s);
}

QString genderOf(const JsonBody &body)
{
    const QString gender = body.optionalText(u"gender"_s, 10).value_or(u"Male"_s).trimmed().toLower();
    if (gender == u"male"_s || gender.isEmpty())
        return u"Male"_s;
    if (gender == u"female"_s)
        return u"Female"_s;
    throw HttpError(422, u"The gender must be Male or Female."_s);
}

// Returns the roles trimmed, in lower case and without repeats: "Exam-Officer" and "exam-officer "
// give one entry. An unknown role passes here; for new accounts checkRights refuses it.
QStringList permissionsOf(const JsonBody &body)
{
    const QJsonValue value = body.object().value(u"permissions"_s);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw HttpError(400, u"The field 'permissions' must be a list of roles."_s);
    QStringList permissions;
    for (const QJsonValue &permission : value.toArray()) {
        if (!permission.isString())
            throw HttpError(400, u"The field 'permissions' must be a list of roles."_s);
        if (!permissions.contains(permission.toString().trimmed().toLower()))
            permissions.append(permission.toString().trimmed().toLower());
    }
    return permissions;
}

StaffInput staffInput(const JsonBody &body)
{
    static const QRegularExpression email(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    // An optional plus, one digit, then 5 to 18 digits, spaces or hyphens: at most 1 + 1 + 18 = 20
    // characters, in agreement with MaxPhoneLength. "080-1234" passes, while "12345" is one
    // character short.
    static const QRegularExpression phone(u"^\\+?[0-9][0-9 -]{5,18}$"_s);
    StaffInput input;
    input.firstName = requiredField(body, u"firstName"_s, MaxNameLength, u"first name"_s);
    input.surname = requiredField(body, u"surname"_s, MaxNameLength, u"surname"_s);
    input.otherName = body.optionalText(u"otherName"_s, MaxNameLength).value_or(QString()).trimmed();
    // Staff sign in with their e-mail address, so every account needs one.
    input.email = requiredField(body, u"email"_s, MaxEmailLength, u"e-mail address staff sign in with"_s);
    if (!email.match(input.email).hasMatch())
        throw HttpError(422, u"'%1' is not an e-mail address."_s.arg(input.email));
    input.phoneNumber = requiredField(body, u"phoneNumber"_s, MaxPhoneLength, u"phone number"_s);
    if (!phone.match(input.phoneNumber).hasMatch())
        throw HttpError(422, u"'%1' is not a phone number."_s.arg(input.phoneNumber));
    input.gender = genderOf(body);
    input.staffType = body.optionalText(u"staffType"_s, 40).value_or(u"teacher"_s).trimmed().toLower();
    // The whole vocabulary is accepted, "director" included, because an edit sends a director's
    // unchanged role through here too. Giving that role to someone is refused later by
    // refusalToAssign.
    if (!StaffRules::vocabulary().contains(input.staffType))
        throw HttpError(422, u"'%1' is not a staff role."_s.arg(input.staffType));
    input.staffNumber = staffNumberOf(body);
    input.permissions = permissionsOf(body);
    return input;
}

// Reads the JSON list that insertStaff writes to the permissions column. Text that does not parse
// as an array gives an empty list, so the member has no delegated permissions.
QStringList textsOf(const QString &json)
{
    QStringList texts;
    for (const QJsonValue &value : QJsonDocument::fromJson(json.toUtf8()).array())
        texts.append(value.toString());
    return texts;
}

// The school is part of the lookup, so an id from another school counts as not found. The role is
// lower-cased in the query because StaffRules compares it with lower-case names.
std::optional<StaffRules::Member> findMember(Database &database, const QString &schoolId, const QString &id)
{
    Statement row
        = database.query("SELECT id, lower(staff_type), is_universal_director, permissions FROM staff "
                         "WHERE id = ? AND school_id = ?",
                         { id, schoolId });
    if (!row.next())
        return std::nullopt;
    return StaffRules::Member { row.text(0), row.text(1), row.integer(2) != 0, textsOf(row.text(3)) };
}

// If the lookup did come back empty, the default Member has no role and no permissions, which
// StaffRules does not count as a manager, so the request would be refused.
StaffRules::Member caller(RequestContext &context)
{
    const Principal &principal = context.principal();
    // The principal exists only while the account does, so this always finds it.
    return findMember(context.database(), principal.schoolId(), principal.staffId())
        .value_or(StaffRules::Member {});
}

StaffRules::Member target(RequestContext &context)
{
    const std::optional<StaffRules::Member> found
        = findMember(context.database(), context.principal().schoolId(), context.pathPart(1));
    if (!found)
        throw HttpError(404, u"There is no such staff member."_s);
    return *found;
}

void refuseIf(const QString &refusal)
{
    if (!refusal.isEmpty())
        throw HttpError(403, refusal);
}

void checkRights(const StaffRules::Member &by, const StaffInput &input)
{
    refuseIf(StaffRules::refusalToAssign(by, input.staffType));
    refuseIf(StaffRules::refusalToGrant(by, input.permissions));
}

// The e-mail signs in anywhere on this server; the staff ID names one member of a school.
void checkUnused(Database &database, const QString &schoolId, const StaffInput &input,
                 const QString &exceptId = {})
{
    // An edit passes the member's own id as exceptId; otherwise saving an unchanged address or
    // staff ID would clash with the member's own row.
    if (database.scalar("SELECT COUNT(*) FROM staff WHERE email = ? AND id <> ?", { input.email, exceptId })
        > 0)
        throw HttpError(409, u"The e-mail address %1 already belongs to an account."_s.arg(input.email));
    if (database.scalar("SELECT COUNT(*) FROM staff WHERE school_id = ? AND staff_number = ? AND id <> ?",
                        { schoolId, input.staffNumber, exceptId })
        > 0)
        throw HttpError(409, u"The staff ID %1 is already in use."_s.arg(input.staffNumber));
}

// The id must name an existing row, as the result of next() is not checked. Callers pass one they
// have just inserted or loaded through target().
QJsonObject staffRecord(Database &database, const QString &id)
{
    Statement row
        = database.query(std::string("SELECT ") + StaffRecord::Columns + " FROM staff WHERE id = ?", { id });
    row.next();
    return StaffRecord::fromRow(row);
}

// Carries the password in the clear. The table gets the hash alone, so the handler has to pass
// this copy on in its reply or the password is lost.
struct Issued
{
    QString id;
    QString password;
};

// Expects input that has passed the rights and uniqueness checks, and a hashing slot held by the
// handler, since the password is hashed in here. Permissions are stored as compact JSON such as
// ["exam-officer"], the form textsOf reads, and an empty other name as NULL.
Issued insertStaff(Database &database, const QString &schoolId, const StaffInput &input)
{
    const Issued issued { RecordId::make(), TemporaryPassword::make() };
    database.execute(
        "INSERT INTO staff (id, school_id, first_name, other_name, surname, email, phone, gender, "
        "staff_type, "
        "staff_number, status, permissions, password_hash, password_update_required, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?, 1, ?)",
        { issued.id, schoolId, input.firstName,
          input.otherName.isEmpty() ? SqlValue(nullptr) : SqlValue(input.otherName), input.surname,
          input.email, input.phoneNumber, input.gender, input.staffType, input.staffNumber,
          QString::fromUtf8(
              QJsonDocument(QJsonArray::fromStringList(input.permissions)).toJson(QJsonDocument::Compact)),
          PasswordHasher::hash(issued.password), isoNow() });
    return issued;
}

Reply create(RequestContext &context, HashingSlots &hashing)
{
    const StaffInput input = staffInput(context.body());
    checkRights(caller(context), input);
    Database &database = context.database();
    const QString schoolId = context.principal().schoolId();
    checkUnused(database, schoolId, input);
    // Asked for after the body, rights and uniqueness checks, so a request that is going to be
    // refused does not occupy a slot. The variable holds it until the handler returns, which
    // covers the hash inside insertStaff.
    std::optional<HashingSlots::Slot> slot = hashing.take();
    if (!slot)
        return CurrentPassword::busyHashing();
    const Issued issued = insertStaff(database, schoolId, input);
    const QJsonObject staff = staffRecord(database, issued.id);
    // The temporary password is shown once to whoever created the account; it never enters the message,
    // which the activity log keeps.
    return Reply::created({ { u"message"_s, u"%1 was added to the staff."_s.arg(input.fullName()) },
                            { u"temporaryPassword"_s, issued.password },
                            { u"emailSent"_s, false },
                            { u"staff"_s, staff },
                            { u"data"_s, QJsonObject { { u"staff"_s, staff } } } });
}

Reply bulkCreate(RequestContext &context, HashingSlots &hashing)
{
    const QJsonValue rows = context.body().object().value(u"staffArray"_s);
    if (!rows.isArray() || rows.toArray().isEmpty())
        throw HttpError(422, u"Send the staff to add as 'staffArray', a list of at least one member."_s);
    if (rows.toArray().size() > MaxImportRows)
        throw HttpError(422, u"Import at most %1 staff at a time."_s.arg(MaxImportRows));
    const StaffRules::Member by = caller(context);
    Database &database = context.database();
    const QString schoolId = context.principal().schoolId();
    // Every row is checked before any is written, and every refused row is named, so the user
    // corrects the sheet once and sends it again whole.
    QList<StaffInput> inputs;
    // checkUnused looks at stored accounts, and no row is stored during this loop, so these sets
    // catch two rows of the sheet that clash with one another. They hold accepted rows: one
    // refused for another reason does not make a later row a repeat.
    QSet<QString> emails;
    QSet<QString> numbers;
    QStringList refusals;
    // The reply carries a single status, set by the first refused row. With row 2 refused by 409
    // and row 5 by 422, the reply is a 409 whose 'errors' lists both.
    int refusalStatus = 0;
    for (qsizetype index = 0; index < rows.toArray().size(); ++index) {
        const QJsonValue row = rows.toArray().at(index);
        // The helpers throw at the first problem in a row; catching it here turns it into one line
        // for that row and lets the loop go on.
        try {
            if (!row.isObject())
                throw HttpError(400, u"Each entry must be a staff member."_s);
            StaffInput input = staffInput(JsonBody(row.toObject()));
            checkRights(by, input);
            checkUnused(database, schoolId, input);
            if (emails.contains(input.email.toLower()) || numbers.contains(input.staffNumber))
                throw HttpError(409, u"The e-mail address or staff ID appears twice in the import."_s);
            emails.insert(input.email.toLower());
            numbers.insert(input.staffNumber);
            inputs.append(std::move(input));
        } catch (const HttpError &error) {
            refusals.append(u"Row %1: %2"_s.arg(index + 1).arg(error.message()));
            if (refusalStatus == 0)
                refusalStatus = error.status();
        }
    }
    if (!refusals.isEmpty()) {
        Reply refused = Reply::failure(
            refusalStatus,
            refusals.size() == 1 ? refusals.first()
                                 : u"%1 rows were refused; nobody was imported."_s.arg(refusals.size()));
        refused.body.insert(u"errors"_s, QJsonArray::fromStringList(refusals));
        return refused;
    }
    // One slot serves the whole import, as its passwords are hashed one after another. It is taken
    // before the transaction opens, so a busy reply does not start one.
    std::optional<HashingSlots::Slot> slot = hashing.take();
    if (!slot)
        return CurrentPassword::busyHashing();
    // Groups the inserts, so a failure at the tenth row leaves the nine before it uncommitted.
    Transaction transaction(database);
    QJsonArray credentials;
    for (const StaffInput &input : std::as_const(inputs)) {
        const Issued issued = insertStaff(database, schoolId, input);
        credentials.append(QJsonObject { { u"name"_s, input.fullName() },
                                         { u"staffId"_s, input.staffNumber },
                                         { u"email"_s, input.email },
                                         { u"temporaryPassword"_s, issued.password },
                                         { u"emailSent"_s, false } });
    }
    transaction.commit();
    return Reply::created({ { u"message"_s, u"%1 staff imported."_s.arg(inputs.size()) },
                            { u"createdCount"_s, qint64(inputs.size()) },
                            { u"credentials"_s, credentials } });
}

Reply update(RequestContext &context)
{
    // The right to edit this member is settled before the body is read, so a caller without it
    // gets the 403 whatever the body holds.
    const StaffRules::Member by = caller(context);
    const StaffRules::Member member = target(context);
    refuseIf(StaffRules::refusalToManage(by, member));
    StaffInput input = staffInput(context.body());
    // An edit never touches permissions; only the role is checked.
    input.permissions.clear();
    // Both roles are in lower case by now, so a difference in case is no change. An unchanged role
    // skips the check; otherwise a director could not be edited at all, since refusalToAssign
    // turns that role down for every caller.
    if (input.staffType != member.staffType)
        refuseIf(StaffRules::refusalToAssign(by, input.staffType));
    Database &database = context.database();
    checkUnused(database, context.principal().schoolId(), input, member.id);
    database.execute(
        "UPDATE staff SET first_name = ?, other_name = ?, surname = ?, email = ?, phone = ?, gender = ?, "
        "staff_type = ?, staff_number = ? WHERE id = ? AND school_id = ?",
        { input.firstName, input.otherName.isEmpty() ? SqlValue(nullptr) : SqlValue(input.otherName),
          input.surname, input.email, input.phoneNumber, input.gender, input.staffType, input.staffNumber,
          member.id, context.principal().schoolId() });
    const QJsonObject staff = staffRecord(database, member.id);
    return Reply::ok({ { u"message"_s, u"%1 was updated."_s.arg(input.fullName()) },
                       { u"data"_s, QJsonObject { { u"staff"_s, staff } } } });
}

QString fullNameOf(Database &database, const QString &id)
{
    Statement row = database.query("SELECT first_name, other_name, surname FROM staff WHERE id = ?", { id });
    row.next();
    return QStringList { row.text(0), row.text(1), row.text(2) }.join(u' ').simplified();
}

// Serves both directions, with the status parameter choosing which. The caller's own account is
// refused by refusalToManage, so managers cannot shut themselves out here.
Reply setStatus(RequestContext &context)
{
    const QString status = context.parameter("status");
    if (status != u"active"_s && status != u"inactive"_s)
        throw HttpError(422, u"The status must be active or inactive."_s);
    const StaffRules::Member member = target(context);
    refuseIf(StaffRules::refusalToManage(caller(context), member));
    Database &database = context.database();
    // Deactivating ends every sign-in of the account at once (the staff_credentials_revoked trigger).
    database.execute("UPDATE staff SET status = ? WHERE id = ?", { status, member.id });
    const QString name = fullNameOf(database, member.id);
    return Reply::ok({ { u"message"_s,
                         status == u"active"_s ? u"%1 can sign in again."_s.arg(name)
                                               : u"%1 was deactivated and signed out."_s.arg(name) },
                       { u"data"_s, QJsonObject { { u"_id"_s, member.id }, { u"status"_s, status } } } });
}

Reply resetPassword(RequestContext &context, HashingSlots &hashing)
{
    const StaffRules::Member member = target(context);
    refuseIf(StaffRules::refusalToManage(caller(context), member));
    std::optional<HashingSlots::Slot> slot = hashing.take();
    if (!slot)
        return CurrentPassword::busyHashing();
    const QString password = TemporaryPassword::make();
    const QString hash = PasswordHasher::hash(password);
    // The hash is ready, so the slot is given up before the database work. create and bulkCreate
    // hold theirs longer because insertStaff hashes as part of the write.
    slot.reset();
    Database &database = context.database();
    // The temporary password ends every sign-in of the account (the staff_credentials_revoked trigger).
    database.execute("UPDATE staff SET password_hash = ?, password_update_required = 1 WHERE id = ?",
                     { hash, member.id });
    const QJsonObject staff = staffRecord(database, member.id);
    return Reply::ok({ { u"message"_s,
                         u"Password reset for %1; they must choose a new one when they next sign in."_s.arg(
                             fullNameOf(database, member.id)) },
                       { u"temporaryPassword"_s, password },
                       { u"emailSent"_s, false },
                       { u"staff"_s, staff } });
}

} // namespace

// The handlers keep hashing by reference, so it has to outlive the router. The role gate is the
// outer check, and StaffRules then decides inside the handlers who may act on whom. The bracketed
// part of a pattern captures one path segment, which target() reads as pathPart(1).
void registerStaffRoutes(Router &router, HashingSlots &hashing)
{
    const Access managers = Access::onlyRoles(Roles::administrators());
    router.post("/staff/create", managers,
                [&hashing](RequestContext &context) { return create(context, hashing); });
    router.post("/staff/bulk-create", managers,
                [&hashing](RequestContext &context) { return bulkCreate(context, hashing); });
    router.patch(R"(/staff/deactivate/([^/]+))", managers, setStatus);
    router.post(R"(/staff/([^/]+)/reset-password)", managers,
                [&hashing](RequestContext &context) { return resetPassword(context, hashing); });
    router.put(R"(/staff/([^/]+))", managers, update);
}
