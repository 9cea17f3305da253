/*
 * Handles the requests that change a staff member's picture and a school's logo, details and
 * settlement accounts. Each handler takes the staff or school id from the signed-in principal, not
 * from the body, so a request can reach only its own records. Input is checked before anything is
 * written, and most failures leave as an HttpError, while a refused password comes back as a
 * finished reply. Adding a bank account has the strictest order: field checks, then the password,
 * then the duplicate check and insert in one transaction.
 */
#include "routes/schoolinforoutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/currentpassword.h"
#include "routes/issuedupload.h"
#include "routes/nigerianbanks.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxAddressLength = 2048;
constexpr int MaxNameLength = 120;
constexpr int MaxTextLength = 300;
constexpr int MaxPhoneLength = 30;
constexpr int MaxEmailLength = 320;
constexpr int MaxPasswordLength = 1024;
const QStringList FeatureCodes
    = { u"COMPLAIN_MANAGEMENT"_s,        u"EMAIL_NOTIFICATION"_s,  u"EXPENSE_TRACKING"_s,
        u"FORM_MASTER_MANAGEMENT"_s,     u"RESULT_MANAGEMENT"_s,   u"SCHOOL_FEES_PAYMENT"_s,
        u"SUBJECT_TEACHER_MANAGEMENT"_s, u"TIMETABLE_GENERATION"_s };

Reply setProfilePicture(RequestContext &context)
{
    const QString image = context.body().requiredText(u"image"_s, MaxAddressLength).trimmed();
    // The result is not used, so this call can stop the request only by throwing. It has to stay
    // ahead of the update, or a refused address would already be stored.
    IssuedUpload::require(context, image, u"picture"_s);
    context.database().execute("UPDATE staff SET image = ? WHERE id = ?",
                               { image, context.principal().staffId() });
    return Reply::ok({ { u"message"_s, u"Profile picture updated."_s } });
}

Reply setSchoolLogo(RequestContext &context)
{
    const QString logo = context.body().requiredText(u"logo"_s, MaxAddressLength).trimmed();
    IssuedUpload::require(context, logo, u"logo"_s);
    Database &database = context.database();
    Transaction transaction(database);
    database.execute("UPDATE schools SET logo = ? WHERE id = ?", { logo, context.principal().schoolId() });
    transaction.commit();
    return Reply::ok({ { u"message"_s, u"School logo updated."_s } });
}

// Reads a text field that may be left out, giving empty text in that case, so callers that need a
// value test for empty themselves. An HttpError from the body reader keeps its message but is sent
// as 422, whatever its first status was. Trimming comes after the length limit, so surrounding
// spaces count towards it.
QString optionalField(const JsonBody &body, const QString &field, int maxLength)
{
    try {
        return body.optionalText(field, maxLength).value_or(QString()).trimmed();
    } catch (const HttpError &error) {
        throw HttpError(422, error.message());
    }
}

// Checks the codes and drops repeats, keeping the order of first appearance. An empty list is
// accepted, but a missing field is not an array and is refused. An entry that is not a string
// reads as empty text, which is not a known code, so it is refused as well.
QStringList featureList(const QJsonValue &value)
{
    if (!value.isArray())
        throw HttpError(422, u"The field 'features' must be a list of feature codes."_s);
    QStringList features;
    for (const QJsonValue &code : value.toArray()) {
        if (!FeatureCodes.contains(code.toString()))
            throw HttpError(422, u"'%1' is not a feature code."_s.arg(code.toString()));
        if (!features.contains(code.toString()))
            features.append(code.toString());
    }
    return features;
}

// The subscription plan period is the server's to set (it decides what the school pays),
// so it is read back, never taken from this request.
Reply saveSchoolInformation(RequestContext &context)
{
    // The update below writes all of these columns each time, so an optional field left out of the
    // body replaces the stored value with an empty one. Callers have to send the full form, not
    // just the changes.
    const JsonBody body = context.body();
    const QString name = optionalField(body, u"schoolName"_s, MaxNameLength);
    if (name.isEmpty())
        throw HttpError(422, u"The school name is required."_s);
    const QString email = optionalField(body, u"email"_s, MaxEmailLength);
    static const QRegularExpression emailShape(uR"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"_s);
    if (!email.isEmpty() && !emailShape.match(email).hasMatch())
        throw HttpError(422, u"The e-mail address is not valid."_s);
    // The codes are kept as compact JSON text in one column, which SchoolRecord::load parses back
    // into an array.
    const QString features = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(featureList(body.object().value(u"features"_s))))
            .toJson(QJsonDocument::Compact));
    Database &database = context.database();
    Transaction transaction(database);
    // The remaining fields are read while the argument list is being built, so one that is too
    // long throws before the statement runs. The values must stay in the order of the
    // placeholders, with the school id last.
    database.execute(
        "UPDATE schools SET name = ?, address = ?, phone = ?, email = ?, motto = ?, state = ?, "
        "lga = ?, features = ? WHERE id = ?",
        { name, optionalField(body, u"address"_s, MaxTextLength),
          optionalField(body, u"phoneNumber"_s, MaxPhoneLength), email,
          optionalField(body, u"motto"_s, MaxTextLength), optionalField(body, u"state"_s, MaxNameLength),
          optionalField(body, u"lga"_s, MaxNameLength), features, context.principal().schoolId() });
    transaction.commit();
    return Reply::ok({ { u"message"_s, u"School information updated."_s } });
}

// Reads columns by number, so it depends on the column order of the SELECT in bankAccounts; a
// change to one needs the same change in the other.
QJsonObject bankAccountRecord(const Statement &row)
{
    return { { u"_id"_s, row.text(0) },         { u"bankName"_s, row.text(1) },
             { u"bankCode"_s, row.text(2) },    { u"accountNumber"_s, row.text(3) },
             { u"accountName"_s, row.text(4) }, { u"autoSettlement"_s, row.integer(5) != 0 } };
}

Reply bankAccounts(RequestContext &context)
{
    QJsonArray accounts;
    // Accounts created at the same recorded time fall back to rowid, which keeps the order stable
    // between requests.
    Statement row = context.database().query("SELECT id, bank_name, bank_code, account_number, account_name, "
                                             "auto_settlement FROM bank_accounts WHERE school_id = ? "
                                             "ORDER BY created_at, rowid",
                                             { context.principal().schoolId() });
    while (row.next())
        accounts.append(bankAccountRecord(row));
    return Reply::ok({ { u"data"_s, accounts } });
}

// Fee money is paid into these accounts, so adding one asks for the director's password
// again and is written to the activity log.
Reply addBankAccount(RequestContext &context, PasswordChecks checks)
{
    const JsonBody body = context.body();
    const QString bankName = optionalField(body, u"bankName"_s, MaxNameLength);
    // The code found from the bank's name is the one that gets stored. The code in the request
    // only has to agree with it, which catches a name and code that do not belong together.
    const std::optional<QString> code = NigerianBanks::codeOf(bankName);
    if (!code)
        throw HttpError(422, u"Choose the bank from the list of banks."_s);
    if (optionalField(body, u"bankCode"_s, MaxPhoneLength) != *code)
        throw HttpError(422, u"The bank code is not the code of %1."_s.arg(bankName));
    const QString accountNumber = optionalField(body, u"accountNumber"_s, MaxPhoneLength);
    // The number is checked and stored as text, so leading zeros survive: 0123456789 stays ten
    // digits.
    static const QRegularExpression tenDigits(u"^[0-9]{10}$"_s);
    if (!tenDigits.match(accountNumber).hasMatch())
        throw HttpError(422, u"The account number is exactly 10 digits."_s);
    const QString accountName = optionalField(body, u"accountName"_s, MaxNameLength);
    if (accountName.isEmpty())
        throw HttpError(422, u"The beneficiary account name is required."_s);
    // Left out, this means false. An explicit null is neither undefined nor a boolean, so it is
    // refused.
    const QJsonValue autoSettlement = body.object().value(u"autoSettlement"_s);
    if (!autoSettlement.isUndefined() && !autoSettlement.isBool())
        throw HttpError(422, u"The field 'autoSettlement' must be true or false."_s);
    // Read directly instead of through optionalField, because trimming could change a password
    // that begins or ends with a space.
    const QString password = body.requiredText(u"currentPassword"_s, MaxPasswordLength);
    // Placed after the field checks, so a mistyped field is reported without a password check
    // being made. A refusal is returned as it is, before any transaction is opened.
    if (std::optional<Reply> refusal = CurrentPassword::refusal(context, checks, password))
        return *refusal;
    const Principal &principal = context.principal();
    Database &database = context.database();
    Transaction transaction(database);
    // A duplicate is the same bank code and account number within one school. The same number at
    // another bank, or registered by another school, is accepted.
    if (database.scalar("SELECT COUNT(*) FROM bank_accounts WHERE school_id = ? AND bank_code = ? AND "
                        "account_number = ?",
                        { principal.schoolId(), *code, accountNumber })
        > 0)
        throw HttpError(409, u"This account is already registered."_s);
    database.execute(
        "INSERT INTO bank_accounts (id, school_id, bank_name, bank_code, account_number, "
        "account_name, auto_settlement, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { RecordId::make(), principal.schoolId(), bankName, *code, accountNumber, accountName,
          qint64(autoSettlement.toBool() ? 1 : 0), principal.staffId(), isoNow() });
    transaction.commit();
    return Reply::created({ { u"message"_s, u"Bank details saved."_s } });
}

} // namespace

void registerSchoolInfoRoutes(Router &router, PasswordChecks checks)
{
    const Access director = Access::onlyRoles({ u"director"_s });
    router.put("/staff/upload-profile", Access::signedIn(), setProfilePicture);
    router.put("/schools/update-logo", Access::onlyRoles(Roles::heads()), setSchoolLogo);
    router.put("/schools/update-by-director", Access::onlyRoles(Roles::heads()), saveSchoolInformation);
    router.get("/school-bank-details", director, bankAccounts);
    // A handler receives only the request context, so the lambda carries the password checks along
    // with it.
    router.post("/school-bank-details", director,
                [checks](RequestContext &context) { return addBankAccount(context, checks); });
}
