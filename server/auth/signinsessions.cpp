/*
 * Issues pairs of access and refresh tokens and keeps one sign_in_sessions row per sign-in,
 * holding the id of its live refresh token. start makes the row and rotate swaps the live id for
 * that of a new refresh token. end and endOthers delete rows, after which rotate finds no match
 * and returns nothing.
 */
#include "auth/signinsessions.h"

#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

SignInSessions::SignInSessions(const TokenSigner &tokens)
    : m_tokens(tokens)
{ }

SignInSessions::TokenPair SignInSessions::tokenPair(TokenClaims claims,
                                                    std::optional<qint64> refreshExpiresAt) const
{
    const QString access = m_tokens.issue(claims, TokenKind::Access);
    // Issued last, so the claims returned below are as this call leaves them; start and rotate
    // store the token id found there.
    const QString refresh = m_tokens.issue(claims, TokenKind::Refresh, refreshExpiresAt);
    return { { { u"token"_s, access }, { u"refresh_token"_s, refresh } }, claims };
}

QJsonObject SignInSessions::start(Database &database, const QString &staffId, const QString &schoolId) const
{
    // Ended sign-ins are forgotten here rather than by a timer: sign-ins are the only writes.
    database.execute("DELETE FROM sign_in_sessions WHERE expires_at <= ?",
                     { QDateTime::currentSecsSinceEpoch() });
    const TokenPair pair = tokenPair({ staffId, schoolId, RecordId::make(), {}, 0 }, std::nullopt);
    database.execute(
        "INSERT INTO sign_in_sessions (id, staff_id, live_token_id, expires_at, created_at) "
        "VALUES (?, ?, ?, ?, ?)",
        { pair.refresh.sessionId, staffId, pair.refresh.tokenId, pair.refresh.expiresAt, isoNow() });
    return pair.json;
}

std::optional<QJsonObject> SignInSessions::rotate(Database &database, const TokenClaims &refresh) const
{
    // The pair is made first because the update needs the new token id; if no row matches, the
    // pair is dropped and never returned.
    const TokenPair pair = tokenPair(refresh, refresh.expiresAt);
    // One statement, so two uses of the same token at once cannot both succeed.
    const bool rotated
        = database
              .query("UPDATE sign_in_sessions SET live_token_id = ? "
                     "WHERE id = ? AND staff_id = ? AND live_token_id = ? RETURNING id",
                     { pair.refresh.tokenId, refresh.sessionId, refresh.staffId, refresh.tokenId })
              .next();
    if (rotated)
        return pair.json;
    // Reached when the token is not the live one; if the row is already gone, this deletes
    // nothing.
    end(database, refresh.sessionId);
    return std::nullopt;
}

void SignInSessions::end(Database &database, const QString &sessionId)
{
    database.execute("DELETE FROM sign_in_sessions WHERE id = ?", { sessionId });
}

void SignInSessions::endOthers(Database &database, const QString &staffId, const QString &keptSessionId)
{
    database.execute("DELETE FROM sign_in_sessions WHERE staff_id = ? AND id <> ?",
                     { staffId, keptSessionId });
}
