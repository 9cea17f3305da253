/*
 * Extracts newly issued sign-in details from server replies of several shapes and converts them to
 * and from the JSON in which they are stored. A reply is tried as a whole first and then through
 * its `data` object, with the same reader for both. Entries without a temporary password are
 * dropped when a credentials list or stored JSON is read, since there would be nothing to hand
 * over.
 */
#include "core/signindetails.h"

#include <QJsonObject>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The order of fields is the order of preference. Going through QVariant also turns numbers into
// text, so a staffId of 1042 gives "1042"; missing, null and empty values fall through to the next
// field.
QString firstPresent(const QJsonObject &record, std::initializer_list<QLatin1String> fields)
{
    for (const QLatin1String field : fields) {
        const QString value = record.value(field).toVariant().toString();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QList<SignInDetails> fromCredentialList(const QJsonArray &credentials)
{
    QList<SignInDetails> details;
    for (const QJsonValue &value : credentials) {
        const QJsonObject credential = value.toObject();
        const QString password = credential.value("temporaryPassword"_L1).toString();
        if (password.isEmpty())
            continue;
        details.append({ credential.value("name"_L1).toString(),
                         // Students sign in with their number, staff with their e-mail.
                         firstPresent(credential, { "registrationNumber"_L1, "email"_L1, "staffId"_L1 }),
                         password, credential.value("emailSent"_L1).toBool() });
    }
    return details;
}

// The mere presence of `staff` decides which record is read. If it is not an object, the record is
// empty and both fallbacks apply.
SignInDetails fromPerson(const QJsonObject &reply, const QString &fallbackName, const QString &fallbackLogin)
{
    const QJsonObject person = reply.contains("staff"_L1) ? reply.value("staff"_L1).toObject()
                                                          : reply.value("student"_L1).toObject();
    // Blank parts are left out so that no double spaces appear: " Ada ", "" and "Obi" give "Ada
    // Obi".
    QStringList parts;
    for (const QString &part :
         { person.value("firstName"_L1).toString(), firstPresent(person, { "middleName"_L1, "otherName"_L1 }),
           firstPresent(person, { "surname"_L1, "lastName"_L1 }) }) {
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    }
    const QString name = parts.isEmpty() ? fallbackName : parts.join(u' ');
    const QString login = firstPresent(person, { "registrationNumber"_L1, "email"_L1, "staffId"_L1 });
    return { name, login.isEmpty() ? fallbackLogin : login, reply.value("temporaryPassword"_L1).toString(),
             reply.value("emailSent"_L1).toBool() };
}

// found tells "no details here" apart from "a list with nobody in it": `credentials: []` returns
// an empty list with found true, and the caller then does not look into `data`.
QList<SignInDetails> fromRecord(const QJsonObject &reply, const QString &fallbackName,
                                const QString &fallbackLogin, bool &found)
{
    found = true;
    if (reply.value("credentials"_L1).isArray())
        return fromCredentialList(reply.value("credentials"_L1).toArray());
    if (!reply.value("temporaryPassword"_L1).toString().isEmpty())
        return { fromPerson(reply, fallbackName, fallbackLogin) };
    found = false;
    return {};
}

} // namespace

QList<SignInDetails> SignInDetails::fromReply(const QJsonValue &reply, const QString &fallbackName,
                                              const QString &fallbackLogin)
{
    bool found = false;
    // A reply that is not an object reads as an empty one here, so both attempts find nothing and
    // the result is empty.
    const QList<SignInDetails> details = fromRecord(reply.toObject(), fallbackName, fallbackLogin, found);
    if (found)
        return details;
    return fromRecord(reply.toObject().value("data"_L1).toObject(), fallbackName, fallbackLogin, found);
}

// The field names must stay in step with fromJson(), which reads back what an earlier run stored.
QJsonArray SignInDetails::toJson(const QList<SignInDetails> &details)
{
    QJsonArray stored;
    for (const SignInDetails &entry : details) {
        stored.append(QJsonObject { { u"name"_s, entry.name },
                                    { u"login"_s, entry.login },
                                    { u"temporaryPassword"_s, entry.temporaryPassword },
                                    { u"emailSent"_s, entry.emailSent } });
    }
    return stored;
}

QList<SignInDetails> SignInDetails::fromJson(const QJsonArray &stored)
{
    QList<SignInDetails> details;
    for (const QJsonValue &value : stored) {
        const QJsonObject entry = value.toObject();
        if (entry.value("temporaryPassword"_L1).toString().isEmpty())
            continue;
        details.append({ entry.value("name"_L1).toString(), entry.value("login"_L1).toString(),
                         entry.value("temporaryPassword"_L1).toString(),
                         entry.value("emailSent"_L1).toBool() });
    }
    return details;
}
