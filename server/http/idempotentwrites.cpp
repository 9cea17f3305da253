#include "http/idempotentwrites.h"

#include "http/httperror.h"
#include "http/requestcontext.h"
#include "storage/database.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QJsonDocument>

#include <httplib.h>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isWriteMethod(const std::string &method)
{
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// Checks the key before the transaction opens, so a malformed one is refused without taking the
// write lock.
QString keyOf(const httplib::Request &request)
{
    const std::string key = request.get_header_value(IdempotentWrites::Header);
    // Space (0x20) and DEL (0x7f) fall outside the range. Bytes from 0x80 up fail as well: they
    // are negative where char is signed and above 0x7f where it is not.
    const bool visible = std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < 0x7f; });
    if (key.empty() || int(key.size()) > IdempotentWrites::MaxKeyLength || !visible)
        throw HttpError(400,
                        u"The %1 header must be 1 to %2 visible ASCII characters."_s
                            .arg(QLatin1StringView(IdempotentWrites::Header))
                            .arg(IdempotentWrites::MaxKeyLength));
    return QString::fromLatin1(key);
}

std::optional<Reply> storedReply(Database &database, const ReplySealer &sealer, const QString &staffId,
                                 const QString &key, const QString &fingerprint)
{
    Statement row = database.query("SELECT fingerprint, status, body FROM idempotent_replies "
                                   "WHERE staff_id = ? AND idempotency_key = ?",
                                   { staffId, key });
    if (!row.next())
        return std::nullopt;
    if (row.text(0) != fingerprint)
        throw HttpError(422,
                        u"This %1 was already used for a different request."_s.arg(
                            QLatin1StringView(IdempotentWrites::Header)));
    const std::optional<QByteArray> body = sealer.open(row.text(2));
    // The write was applied once already: it must not run again, even if its reply is lost.
    if (!body)
        throw HttpError(409, u"This write was already applied, but its first reply can no longer be read."_s);
    return Reply { int(row.integer(1)), QJsonDocument::fromJson(*body).object(), 0, {} };
}

} // namespace

IdempotentWrites::IdempotentWrites(const QByteArray &installationSecret)
    : m_fingerprint(installationSecret)
    , m_sealer(installationSecret)
{ }

bool IdempotentWrites::applies(const httplib::Request &request)
{
    return isWriteMethod(request.method) && request.has_header(Header);
}

Reply IdempotentWrites::run(RequestContext &context,
                            const std::function<Reply(RequestContext &)> &write) const
{
    const QString key = keyOf(context.request());
    const QString fingerprint = m_fingerprint.of(context.request());
    const QString staffId = context.principal().staffId();
    Database &database = context.database();
    // The transaction takes the write lock before the look-up, so a repeat that arrives
    // while the first send is still running waits for it and then finds its reply.
    Transaction transaction(database);
    // Expired replies go lazily, here, rather than on a timer of their own.
    database.execute("DELETE FROM idempotent_replies WHERE created_at < ?",
                     { isoTimestamp(QDateTime::currentDateTimeUtc().addSecs(-Retention.count())) });
    if (std::optional<Reply> stored = storedReply(database, m_sealer, staffId, key, fingerprint)) {
        transaction.commit();
        return *stored;
    }
    Reply reply = write(context);
    // A refusal is rolled back with whatever the route wrote, and leaves the key free.
    if (reply.status < 200 || reply.status > 299)
        return reply;
    database.execute("INSERT INTO idempotent_replies (staff_id, idempotency_key, fingerprint, status, body, "
                     "created_at) VALUES (?, ?, ?, ?, ?, ?)",
                     { staffId, key, fingerprint, qint64(reply.status),
                       m_sealer.seal(QJsonDocument(reply.body).toJson(QJsonDocument::Compact)), isoNow() });
    transaction.commit();
    return reply;
}
