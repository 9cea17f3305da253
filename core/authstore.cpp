/*
 * Runs the staff session from restore or sign-in to its end. initAuth reads a saved session, login
 * and demoLogin make a new one, and all three pass through signIn, which prepares the queue, user
 * and tokens before it announces the signed-in state. logout and endRejectedSession both finish in
 * endSession, and m_endingSession keeps them from overlapping. The tokens in use live in
 * SessionTokens; onTokensChanged copies them to secure storage after a refresh. Coroutines that
 * touch members after a wait hold a QPointer, because the store may be destroyed meanwhile.
 */
#include "core/authstore.h"

#include "core/apiclient.h"
#include "core/corelogging.h"
#include "core/errortext.h"
#include "core/mutationqueue.h"
#include "core/offlinecache.h"
#include "core/replylimits.h"
#include "core/schoolstore.h"
#include "core/securestorage.h"
#include "core/sessiontokens.h"
#include "core/signinpayload.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const QLatin1String idField("_id");
const QLatin1String nameField("name");
const QLatin1String emailField("email");
const QLatin1String staffTypeField("staffType");
const QLatin1String passwordUpdateRequiredField("passwordUpdateRequired");

const QString loginFailedText = QStringLiteral("Login failed. Please check credentials.");
const QString unreadableSignInText
    = QStringLiteral("The server sent a sign-in reply Quillory could not read. Please try again later.");

// Placeholders the School API server never accepts: the demonstration session
// is signed out as soon as it meets a real server.
const QString demoAccessToken = QStringLiteral("demo-access-token-offline");
const QString demoRefreshToken = QStringLiteral("demo-refresh-token-offline");
// endRejectedSession recognises the demonstration by this id alone, so the record from demoUser
// must carry it.
const QString demoUserId = QStringLiteral("director-demo-1");

QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Fifteen significant digits without trailing zeros: 3.0 is written as "3".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // A JSON document holds only a list or a record at its top, so the value is wrapped in a list
    // and the brackets are cut off again: null becomes "[null]" and then "null".
    return QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// A refusal for too many attempts that says nothing itself (a proxy's, say): the wait in
// Retry-After, in whole minutes, so the user knows trying again at once will not help.
QString tooManyAttemptsText(const ApiReply &reply)
{
    // A missing header, or one that holds a date instead of seconds, converts to 0 and ends as the
    // one-minute minimum below.
    const int seconds = reply.headers.value("retry-after").toInt();
    // Rounds up, so the user is never told to come back too early: 60 seconds give 119 / 60 = 1
    // minute, 61 give 120 / 60 = 2.
    const int minutes = std::max(1, (seconds + 59) / 60);
    const QString howLong
        = minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
    return QStringLiteral("Too many sign-in attempts. Please wait %1 and try again.").arg(howLong);
}

// The choice runs from the most specific text to the least: the server's own message, the wait for
// a 429, the failure's message, and last the general login text.
QString loginErrorText(const ApiFailure &failure)
{
    // A reply that was not an error (a sign-in without a token) carries no message worth showing.
    if (failure.reply && failure.status() >= 400) {
        const QString message = serverMessage(*failure.reply);
        if (!message.isEmpty())
            return message;
        if (failure.status() == 429)
            return tooManyAttemptsText(*failure.reply);
    }
    return failure.message.isEmpty() ? loginFailedText : failure.message;
}

// The reply goes along with the failure, so status() still gives what the server sent, possibly a
// 200. loginErrorText then passes over the reply's body and shows the message chosen here.
ApiFailure refusedReplyFailure(const ApiReply &reply, SignInPayload::Problem problem)
{
    const QString message
        = problem == SignInPayload::Problem::MissingToken ? loginFailedText : unreadableSignInText;
    return ApiFailure { message, FailureKind::BadResponse, reply };
}

QJsonObject loginBody(const QString &email, const QString &password)
{
    return { { QStringLiteral("email"), email }, { QStringLiteral("password"), password } };
}

QJsonObject passwordUpdateBody(const QString &currentPassword, const QString &newPassword)
{
    return { { QStringLiteral("currentPassword"), currentPassword },
             { QStringLiteral("newPassword"), newPassword } };
}

// Has the shape of a server's user record, because signIn reads the id and name from it and
// demoLogin takes the school out of it.
QJsonObject demoUser()
{
    return {
        { QStringLiteral("_id"), demoUserId },
        { QStringLiteral("name"), QStringLiteral("Dr. Ngozi Demo-Director") },
        { QStringLiteral("email"), QStringLiteral("director@demo.quillory.app") },
        { QStringLiteral("staffType"), QStringLiteral("director") },
        { QStringLiteral("school"),
          QJsonObject { { QStringLiteral("_id"), QStringLiteral("school-101") },
                        { QStringLiteral("schoolName"), QStringLiteral("Quillory Demonstration Academy") },
                        { QStringLiteral("email"), QStringLiteral("info@demo.quillory.app") },
                        { QStringLiteral("address"), QStringLiteral("12 Unity Road, Ikeja, Lagos") } } },
        { QStringLiteral("features"),
          QJsonArray { QStringLiteral("students"), QStringLiteral("fees"), QStringLiteral("results"),
                       QStringLiteral("timetable"), QStringLiteral("expenses"), QStringLiteral("branches"),
                       QStringLiteral("settings") } },
    };
}

// Tokens that are not tokens, or a user record too large or with a name too long to show,
// would come back at every start (a 20 MB name held the window up): such a session is dropped.
std::optional<QString> unusableStoredSession(const QString &access, const QString &refresh,
                                             const QString &userText)
{
    // An empty refresh token is accepted, as a session may have been saved without one; an access
    // token has to pass the check in every case.
    if (!ReplyLimits::isUsableToken(access) || (!refresh.isEmpty() && !ReplyLimits::isUsableToken(refresh)))
        return QStringLiteral("a stored token is not a token");
    // Measured on the raw text, so that an oversized record is turned away before any time goes
    // into parsing it.
    if (userText.size() > ReplyLimits::replyBytes)
        return QStringLiteral("the stored user record is larger than any sign-in gives");
    return std::nullopt;
}

// Valid JSON is not enough: a list such as "[]" parses without error and still gives nothing,
// because the session needs a record.
std::optional<QJsonObject> parseUserRecord(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Enough to recognise a repeat of the same passwords without keeping them.
QByteArray passwordUpdateDigest(const QString &currentPassword, const QString &newPassword)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(currentPassword.toUtf8());
    // The zero byte marks where one password ends. Without it "ab" with "c" and "a" with "bc"
    // would give the same digest, and a different change would reuse the old key.
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(newPassword.toUtf8());
    return digest.result();
}

// Writes the form that parseUserRecord reads back at the next start; a change to one needs the
// same change in the other.
QString userRecordText(const QJsonObject &user)
{
    return QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact));
}

void logRestoreFailed(const QString &why)
{
    qCWarning(lcAuthStore).noquote() << "[authStore] Failed to restore session from secure storage:" << why;
}

void logCaCountResolved(const QJsonValue &value)
{
    qCInfo(lcAuthStore).noquote()
        << QStringLiteral("[authStore] Resolved noOfCa = %1 from login response").arg(textOf(value));
}

void logCaCountMissing()
{
    qCInfo(lcAuthStore).noquote() << "[authStore] noOfCa not present on login response; fetching from "
                                     "/school-settings & /exam-settings API...";
}

// Only the name and staff type are written, so neither tokens nor the email address end up in the
// log.
void logSignedIn(const QJsonObject &user)
{
    qCInfo(lcAuthStore).noquote() << "[authStore] Successfully logged in as:"
                                  << user.value(nameField).toString()
                                  << user.value(staffTypeField).toString();
}

void logQueueKept(qsizetype count)
{
    qCWarning(lcAuthStore).noquote() << "[authStore] The server ended the session; keeping" << count
                                     << "unsent changes on this computer until the same user signs in again";
}

void logQueueDropped(qsizetype count)
{
    qCWarning(lcAuthStore).noquote() << "[authStore] The server ended the session of a user without an id;"
                                     << count << "unsent changes are dropped";
}

void logDemonstrationEnded(qsizetype count)
{
    qCInfo(lcAuthStore).noquote() << "[authStore] A School API server refused the offline demonstration;"
                                  << count << "changes made in it are dropped";
}

} // namespace

// The services are held by reference and not owned, so each of them must outlive the store.
AuthStore::AuthStore(ApiClient &api, SessionTokens &tokens, SecureStorage &secureStorage, OfflineCache &cache,
                     MutationQueue &queue, SchoolStore &schoolStore, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_tokens(tokens)
    , m_secureStorage(secureStorage)
    , m_cache(cache)
    , m_queue(queue)
    , m_schoolStore(schoolStore)
{
    // The token refresh hands its new pair straight to the session tokens; keep the saved copy in step.
    connect(&m_tokens, &SessionTokens::tokensChanged, this, &AuthStore::onTokensChanged);
}

// Read from SessionTokens each time and not kept here, so a caller gets the new token as soon as a
// refresh has put it there.
QString AuthStore::accessToken() const
{
    return m_tokens.accessToken();
}

QString AuthStore::refreshToken() const
{
    return m_tokens.refreshToken();
}

// Takes the full name if there is one, else joins the name parts that are not empty, else falls
// back to the email. A record with firstName "Ada", surname "Obi" and no otherName gives "Ada Obi"
// with a single space.
QString AuthStore::displayNameOf(const QJsonObject &staff)
{
    const QString name = staff.value(nameField).toString();
    if (!name.isEmpty())
        return name;
    QStringList parts;
    for (QLatin1String field :
         { QLatin1String("firstName"), QLatin1String("otherName"), QLatin1String("surname") }) {
        const QString part = staff.value(field).toString();
        if (!part.isEmpty())
            parts.append(part);
    }
    if (!parts.isEmpty())
        return parts.join(QLatin1Char(' '));
    const QString email = staff.value(emailField).toString();
    return email.isEmpty() ? QStringLiteral("Staff Member") : email;
}

// Restores the saved session at the start. Whether one is found, refused or absent, the store ends
// up ready, so whoever waits for authReadyChanged is not left hanging.
QCoro::Task<> AuthStore::initAuth()
{
    QPointer<AuthStore> self(this);
    // All three reads are asked for before the first wait, so none has to wait for another to be
    // requested.
    auto readAccess = m_secureStorage.secureGet(tokenKey);
    auto readRefresh = m_secureStorage.secureGet(refreshTokenKey);
    auto readUser = m_secureStorage.secureGet(userKey);
    const std::optional<QString> access = co_await readAccess;
    const std::optional<QString> refresh = co_await readRefresh;
    const std::optional<QString> userText = co_await readUser;
    // The store may have been destroyed during the waits; from here on its members may be touched
    // only while self is set.
    if (!self)
        co_return;

    // Without an access token or a user there is nothing to restore. A missing refresh token does
    // not prevent it and is passed on as an empty text.
    if (access && userText) {
        std::optional<QJsonObject> user;
        std::optional<QString> problem
            = unusableStoredSession(*access, refresh.value_or(QString()), *userText);
        // Parsing waits for the size check, and the name check waits for a parsed record, so user
        // is set whenever problem stays empty.
        if (!problem) {
            user = parseUserRecord(*userText);
            if (!user)
                problem = u"the stored user record is not a JSON record"_s;
            else if (!ReplyLimits::isUsableLabel(user->value(nameField).toString()))
                problem = u"the stored user's name is too long to show"_s;
        }
        if (problem) {
            logRestoreFailed(*problem);
            // Deleted and not just skipped, or the same unusable session would be read again at
            // every start.
            forgetStoredSession();
        } else {
            signIn(*access, refresh.value_or(QString()), *user);
            // After signIn, so the settings request finds the tokens in place.
            m_schoolStore.fetchSettings();
        }
    }
    m_isAuthReady = true;
    Q_EMIT authReadyChanged();
}

// Signs in with the server, then saves, then shows the session. A failed request and a reply that
// cannot be used leave by the same path, with the error set, loading ended and nothing stored.
QCoro::Task<AuthStore::LoginResult> AuthStore::login(QString email, QString password)
{
    QPointer<AuthStore> self(this);
    setLoading(true);
    // Clearing the old error first also makes a repeat visible: setError stays silent on an equal
    // text, so a second failure with the same message would otherwise send no signal.
    setError(std::nullopt);

    auto signingIn = m_api.post(u"/staff/login"_s, loginBody(email, password));
    const ApiResult result = co_await signingIn;
    // With the store gone the caller still gets the outcome, but nothing is saved and no session
    // begins.
    if (!self)
        co_return result ? LoginResult(result.value().payload()) : LoginResult(Failure { result.error() });

    std::optional<ApiFailure> failure;
    std::optional<SignInPayload> reply;
    // A successful request is only the first hurdle; SignInPayload::read must also find a usable
    // session in the reply.
    if (!result) {
        failure = result.error();
    } else if (Result<SignInPayload, SignInPayload::Problem> read = SignInPayload::read(result.value());
               !read) {
        failure = refusedReplyFailure(result.value(), read.error());
    } else {
        reply = std::move(read).value();
    }
    if (failure) {
        setError(loginErrorText(*failure));
        setLoading(false);
        co_return Failure { std::move(*failure) };
    }

    // Saved before signIn announces anything, so a listener that reacts to the sign-in does so
    // when the writes have been waited for.
    auto storing = storeSession(reply->accessToken, reply->refreshToken, reply->user);
    co_await storing;
    if (!self)
        co_return QJsonValue(reply->payload);
    signIn(reply->accessToken, reply->refreshToken, reply->user);
    setLoading(false);
    // Comes after signIn because it may send a settings request, which needs the new tokens.
    resolveCaCount(reply->caCount);
    logSignedIn(reply->user);
    co_return QJsonValue(reply->payload);
}

// Signs in without asking any server. The session is saved under the same keys as a real one, so
// it replaces a stored real session.
QCoro::Task<> AuthStore::demoLogin()
{
    QPointer<AuthStore> self(this);
    setLoading(true);
    setError(std::nullopt);
    const QJsonObject user = demoUser();
    auto storing = storeSession(demoAccessToken, demoRefreshToken, user);
    co_await storing;
    if (!self)
        co_return;
    // The demonstration shows its own made-up school and nothing left from a real one.
    m_schoolStore.forgetSchool();
    m_schoolStore.setSchool(user.value(u"school"_s).toObject());
    // The school is set before this, so listeners to the signed-in signal already find the
    // demonstration's school.
    signIn(demoAccessToken, demoRefreshToken, user);
    setLoading(false);
}

// Ends the session at the user's wish: sends what is queued, tells the server, then clears
// everything on this computer.
QCoro::Task<> AuthStore::logout()
{
    // A second call, or one made while a rejected session is being ended, does nothing and returns
    // at once.
    if (m_endingSession)
        co_return;
    QPointer<AuthStore> self(this);
    m_endingSession = true;
    if (!m_schoolStore.isOfflineMode()) {
        // Unsent writes go first, while the sign-in is still good. After endServerSignIn the
        // refresh token no longer works, and endSession empties the queue whatever is left in it.
        co_await m_queue.processQueue(m_api);
        if (!self)
            co_return;
        co_await m_api.endServerSignIn();
        if (!self)
            co_return;
    }
    co_await endSession();
}

// Ends a session the server no longer accepts. Unlike logout it sends nothing, since the tokens
// are refused, and sets the unsent writes aside for the same user instead.
QCoro::Task<> AuthStore::endRejectedSession()
{
    // A refusal may arrive while logout is already running or when nobody is signed in; neither
    // case leaves anything to end here.
    if (m_endingSession || !m_isAuthenticated)
        co_return;
    m_endingSession = true;
    QPointer<AuthStore> self(this);

    // Held before anything else is forgotten, so a crash from here on keeps the writes.
    // The demonstration's writes belong to nobody and go with it.
    const QString userId = m_user ? m_user->value(idField).toString() : QString();
    const bool demonstration = userId == demoUserId;
    const qsizetype unsent = m_queue.mutations().size();
    if (demonstration) {
        logDemonstrationEnded(unsent);
    } else if (unsent > 0 && !userId.isEmpty()) {
        logQueueKept(unsent);
        // Has to come before endSession, which clears the queue.
        m_queue.holdForUser(userId);
    } else if (unsent > 0) {
        logQueueDropped(unsent);
    }

    co_await endSession();
    // Said on the sign-in screen, so the demonstration never ends without a word.
    if (self && demonstration)
        setError(demonstrationEndedText);
}

QCoro::Task<ApiResult> AuthStore::completePasswordUpdate(QString currentPassword, QString newPassword)
{
    QPointer<AuthStore> self(this);
    // The same passwords sent again after no reply came back are the same change: the
    // server may have made it, and then answers the key with its first reply.
    const QByteArray attempt = passwordUpdateDigest(currentPassword, newPassword);
    // The key changes only with the passwords or after a settled attempt. If a try times out and
    // the same passwords are sent again, the digest matches and the old key is reused; a different
    // new password gets a fresh one.
    if (!m_passwordUpdateAttempt || m_passwordUpdateAttempt->digest != attempt)
        m_passwordUpdateAttempt = PasswordUpdateAttempt { attempt, ApiClient::newIdempotencyKey() };
    RequestOptions options;
    options.headers = { { ApiClient::idempotencyHeader, m_passwordUpdateAttempt->key } };
    auto updating = m_api.put(u"/staff/update-password"_s, passwordUpdateBody(currentPassword, newPassword),
                              std::move(options));
    const ApiResult result = co_await updating;
    if (!self)
        co_return result;
    // Any reply, a refusal included, settles the attempt, so the next try is a new change with a
    // new key. Only a failure without a reply keeps the key for a repeat.
    if (result || result.error().reply)
        m_passwordUpdateAttempt.reset();
    // The session may have ended while the request ran, and then there is no user record left to
    // update.
    if (!result || !m_user)
        co_return result;

    // Works on a copy, so that m_user changes only through setUser, which sends the signal once
    // the saved record has been written.
    QJsonObject user = *m_user;
    user.insert(passwordUpdateRequiredField, false);
    auto writeUser = m_secureStorage.secureSet(userKey, userRecordText(user));
    co_await writeUser;
    if (self)
        setUser(user);
    co_return result;
}

// The new pair is in use before the first wait; saving follows. applyTokens keeps onTokensChanged
// quiet, so the pair is written once, here.
QCoro::Task<> AuthStore::setTokens(QString accessToken, QString refreshToken)
{
    applyTokens(accessToken, refreshToken);
    auto writeAccess = m_secureStorage.secureSet(tokenKey, accessToken);
    auto writeRefresh = m_secureStorage.secureSet(refreshTokenKey, refreshToken);
    co_await writeAccess;
    co_await writeRefresh;
}

void AuthStore::clearError()
{
    setError(std::nullopt);
}

QCoro::Task<> AuthStore::storeSession(QString accessToken, QString refreshToken, QJsonObject user)
{
    // All the writes are started before the first wait and no member is touched after it, which is
    // why this coroutine needs no QPointer.
    auto writeAccess = m_secureStorage.secureSet(tokenKey, accessToken);
    auto writeRefresh = m_secureStorage.secureSet(refreshTokenKey, refreshToken);
    auto writeUser = m_secureStorage.secureSet(userKey, userRecordText(user));
    co_await writeAccess;
    co_await writeRefresh;
    co_await writeUser;
}

// The common end of both ways out. Callers set m_endingSession first; it is taken back here once
// everything is cleared.
QCoro::Task<> AuthStore::endSession()
{
    QPointer<AuthStore> self(this);
    // Before the cache is emptied: reads still under way must not fill it again.
    m_api.startSessionGeneration();
    // The deletions and the emptying of the cache are all started before any is waited for, so the
    // saved session is already on its way out when this first suspends.
    auto deleteAccess = m_secureStorage.secureDelete(tokenKey);
    auto deleteRefresh = m_secureStorage.secureDelete(refreshTokenKey);
    auto deleteUser = m_secureStorage.secureDelete(userKey);
    auto clearCache = m_cache.clear();
    co_await deleteAccess;
    co_await deleteRefresh;
    co_await deleteUser;
    co_await clearCache;
    if (!self)
        co_return;
    // Writes meant to survive must have been held by now, as endRejectedSession does.
    m_queue.clearQueue();
    m_schoolStore.forgetSchool();
    signOut();
    // Reset only after signOut, so a listener that calls logout in answer to its signals is turned
    // away.
    m_endingSession = false;
}

// Removes the saved copies only. initAuth calls it before any sign-in, so there is no user, queue
// or token state to undo.
void AuthStore::forgetStoredSession()
{
    // Not awaited: nothing waits on the keys being gone, and the window must not.
    for (const QString &key : { tokenKey, refreshTokenKey, userKey })
        m_secureStorage.secureDelete(key);
}

void AuthStore::signIn(const QString &accessToken, const QString &refreshToken, const QJsonObject &user)
{
    // Before the signed-in state shows, so that the sign-in sync finds the writes a
    // forced sign-out kept for this user.
    m_api.startSessionGeneration();
    m_queue.resumeForUser(user.value(idField).toString());
    m_queue.setAuthor(user.value(nameField).toString());
    setUser(user);
    applyTokens(accessToken, refreshToken);
    // Last on purpose: whoever reacts to authenticatedChanged finds the user, the tokens and the
    // queue ready.
    setAuthenticated(true);
}

// Takes back what signIn set up. The user and tokens are emptied before the signal, so listeners
// to the signed-out state cannot pick up the old ones.
void AuthStore::signOut()
{
    m_queue.forgetUser();
    m_queue.setAuthor({});
    // A kept key belongs to this user's password change and must not be used for the next user's.
    m_passwordUpdateAttempt.reset();
    setUser(std::nullopt);
    applyTokens({}, {});
    setAuthenticated(false);
    setError(std::nullopt);
}

// The flag tells the store's own changes from those of a token refresh. It covers only a slot that
// runs inside setTokens, as with a direct connection; a queued one would run after the flag is
// down and save the pair again.
void AuthStore::applyTokens(const QString &accessToken, const QString &refreshToken)
{
    m_applyingTokens = true;
    m_tokens.setTokens(accessToken, refreshToken);
    m_applyingTokens = false;
}

void AuthStore::onTokensChanged()
{
    // Skipped for changes made through applyTokens, whose callers see to the saved copy
    // themselves, and while signed out, so a late change does not bring deleted keys back.
    if (m_applyingTokens || !m_isAuthenticated)
        return;
    // Not awaited: the new pair is already in use, the saved copy follows.
    m_secureStorage.secureSet(tokenKey, m_tokens.accessToken());
    m_secureStorage.secureSet(refreshTokenKey, m_tokens.refreshToken());
}

// A count in the sign-in reply saves a request; only without one are the settings fetched.
void AuthStore::resolveCaCount(const std::optional<QJsonValue> &caCount)
{
    if (caCount) {
        m_schoolStore.setNoOfCa(*caCount);
        logCaCountResolved(*caCount);
        return;
    }
    logCaCountMissing();
    m_schoolStore.fetchSettings();
}

void AuthStore::setUser(const std::optional<QJsonObject> &user)
{
    // An equal record sends no signal, so restoring or saving the same user again does not stir
    // its listeners.
    if (m_user == user)
        return;
    m_user = user;
    Q_EMIT userChanged();
}

void AuthStore::setAuthenticated(bool authenticated)
{
    if (m_isAuthenticated == authenticated)
        return;
    // Stored before the signal, so a listener that reads the property back gets the new value; the
    // other setters keep the same order.
    m_isAuthenticated = authenticated;
    Q_EMIT authenticatedChanged(authenticated);
}

void AuthStore::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT loadingChanged(loading);
}

void AuthStore::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}
