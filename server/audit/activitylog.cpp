/*
 * Names a route from its method and pattern, turns the reply to a request into one sentence, and
 * inserts audit rows into activity_logs. describeRoute yields the module and action that detailsOf
 * falls back on when a successful reply has no message. detailsOf passes its sentence through
 * withoutSecrets, which gathers secret values from the body, the parameters and the bearer token.
 * record does no blotting of its own, so the details of an Entry must be free of secrets before it
 * is called.
 */
#include "audit/activitylog.h"

#include "http/reply.h"
#include "http/router.h"
#include "http/serverlog.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/storageerror.h"
#include "storage/timestamps.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Applied by detailsOf and again by record, since an Entry can be filled without going through
// detailsOf.
constexpr int MaxDetailsLength = 300;
// Shorter values are never blotted out: they would wipe common letters from the sentence.
constexpr int ShortestSecret = 3;

// The first segment of a path, as the activity log's module filter names the area.
const QHash<QString, QString> &modulesBySegment()
{
    // A segment that is not listed stands for itself in describeRoute. Two spellings may share a
    // module, as schoolfees and school-fees both give fees.
    static const QHash<QString, QString> modules {
        { u"class"_s, u"class"_s },
        { u"subject-class"_s, u"subject"_s },
        { u"schoolfees"_s, u"fees"_s },
        { u"school-fees"_s, u"fees"_s },
        { u"payment"_s, u"school_fees_payment"_s },
        { u"results"_s, u"result"_s },
        { u"expenses"_s, u"expense"_s },
        { u"school-settings"_s, u"school_settings"_s },
        { u"exam-settings"_s, u"exam_settings"_s },
        { u"branches"_s, u"branch"_s },
        { u"complain"_s, u"complaint"_s },
        { u"application"_s, u"admission"_s },
        { u"schools"_s, u"school"_s },
        { u"school-bank-details"_s, u"school"_s },
        { u"subscriptions"_s, u"subscription"_s },
    };
    return modules;
}

// The staff member's own password and sign-out belong to signing in, not to the staff directory.
bool isAccountRoute(const QStringList &segments)
{
    return segments.size() > 1 && segments.first() == u"staff"_s
        && (segments.at(1) == u"update-password"_s || segments.at(1) == u"logout"_s);
}

QString methodAction(const std::string &method)
{
    if (method == "POST")
        return u"CREATE"_s;
    if (method == "DELETE")
        return u"DELETE"_s;
    return u"UPDATE"_s;
}

bool isSecretField(const QString &name)
{
    // These must match the whole name, since a substring test for pin would also hit shipping. A
    // name such as newPassword is caught by the substring tests below.
    static const QStringList exact { u"pin"_s,
                                     u"cvv"_s,
                                     u"cvc"_s,
                                     u"otp"_s,
                                     u"cardnumber"_s,
                                     u"authorizationcode"_s,
                                     u"authorization_code"_s,
                                     u"apikey"_s,
                                     u"api_key"_s };
    const QString lower = name.toLower();
    return lower.contains(u"password"_s) || lower.contains(u"token"_s) || lower.contains(u"secret"_s)
        || exact.contains(lower);
}

// The flag passes down to nested values, so {"token": {"value": "abc"}} yields abc although value
// is no secret name. Numbers are collected as text, and a null turns into empty text that the
// length test drops.
void collectSecrets(const QJsonValue &value, bool secret, QStringList &secrets)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto field = object.begin(); field != object.end(); ++field)
            collectSecrets(field.value(), secret || isSecretField(field.key()), secrets);
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collectSecrets(item, secret, secrets);
    } else if (secret) {
        const QString text = value.isString() ? value.toString() : value.toVariant().toString();
        if (text.size() >= ShortestSecret)
            secrets.append(text);
    }
}

QString wordsOf(const QString &code)
{
    return code.toLower().replace(u'_', u' ');
}

} // namespace

namespace ActivityLog {

// POST with /subject-class gives subject and CREATE, while /staff/logout gives auth and LOGOUT
// whatever the method.
WriteRoute describeRoute(const std::string &method, const std::string &pattern)
{
    const QStringList segments = QString::fromStdString(pattern).split(u'/', Qt::SkipEmptyParts);
    const QString area = segments.value(0);
    QString module = isAccountRoute(segments) ? u"auth"_s : modulesBySegment().value(area, area);
    module.replace(u'-', u'_');
    QString action = methodAction(method);
    for (qsizetype index = segments.size() - 1; index > 0; --index) {
        // Captures stand for ids; the last plain word names what the route does.
        if (!segments.at(index).contains(u'(')) {
            action = segments.at(index).toUpper().replace(u'-', u'_');
            break;
        }
    }
    return { module, action };
}

QString withoutSecrets(QString text, const httplib::Request &request)
{
    QStringList secrets;
    const QJsonDocument body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body));
    // A body that is not JSON counts as an empty object, so only the parameters and the bearer
    // token add secrets then.
    collectSecrets(body.isArray() ? QJsonValue(body.array()) : QJsonValue(body.object()), false, secrets);
    for (const auto &[name, value] : request.params) {
        if (isSecretField(QString::fromStdString(name)))
            collectSecrets(QString::fromStdString(value), true, secrets);
    }
    const QString bearer = bearerToken(request);
    if (!bearer.isEmpty())
        secrets.append(bearer);
    // Longest first, so a secret that holds another is blotted out whole.
    std::sort(secrets.begin(), secrets.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // With abc and abcd both secret, replacing abc first would turn abcd into [hidden]d and leave
    // its last letter showing.
    for (const QString &secret : std::as_const(secrets))
        text.replace(secret, u"[hidden]"_s);
    return text;
}

QString detailsOf(const WriteRoute &route, const Reply &reply, const httplib::Request &request)
{
    const bool succeeded = reply.status >= 200 && reply.status <= 299;
    const QString message = reply.body.value(u"message"_s).toString().trimmed();
    QString details;
    if (succeeded)
        details = message.isEmpty() ? wordsOf(route.action) + u' ' + wordsOf(route.module) : message;
    else
        details
            = u"Refused (%1): %2"_s.arg(reply.status).arg(message.isEmpty() ? u"no reason given"_s : message);
    // Blotting out comes before the capital letter and the cut below, because the search is
    // case-sensitive and needs the whole value: a secret changed at its first letter or cut at the
    // length limit would no longer match.
    details = withoutSecrets(details, request);
    if (!details.isEmpty())
        details[0] = details.at(0).toUpper();
    return details.left(MaxDetailsLength);
}

// An empty staff id is stored as NULL. Only a StorageError is caught, and the warning leaves out
// the details text.
void record(Database &database, const Entry &entry)
{
    try {
        database.execute(
            "INSERT INTO activity_logs (id, school_id, staff_id, module, action, details, status, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            { RecordId::make(), entry.schoolId,
              entry.staffId.isEmpty() ? SqlValue(nullptr) : SqlValue(entry.staffId), entry.module,
              entry.action, entry.details.left(MaxDetailsLength),
              entry.succeeded ? u"success"_s : u"failed"_s, isoNow() });
    } catch (const StorageError &failure) {
        qCWarning(serverLog) << "could not write an activity entry for" << entry.module << entry.action << ":"
                             << failure.what();
    }
}

} // namespace ActivityLog
