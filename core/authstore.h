#pragma once

#include "core/apitypes.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>

#include <optional>

class ApiClient;
class MutationQueue;
class OfflineCache;
class SchoolStore;
class SecureStorage;
class SessionTokens;

// Who is signed in: the user record, the tokens and the flags that drive start-up
// and the sign-in screens. The session is kept in secure storage so that it
// survives a restart.
class AuthStore final : public QObject
{
    Q_OBJECT

public:
    static inline const QString tokenKey = QStringLiteral("quillory_access_token");
    static inline const QString refreshTokenKey = QStringLiteral("quillory_refresh_token");
    static inline const QString userKey = QStringLiteral("quillory_staff_member");

    using LoginResult = Result<QJsonValue, ApiFailure>;

    // Why the sign-in screen is back when a reachable server refused the demonstration.
    static inline const QString demonstrationEndedText
        = QStringLiteral("The offline demonstration runs only without a connection to the school's server.");

    AuthStore(ApiClient &api, SessionTokens &tokens, SecureStorage &secureStorage, OfflineCache &cache,
              MutationQueue &queue, SchoolStore &schoolStore, QObject *parent = nullptr);

    const std::optional<QJsonObject> &user() const { return m_user; }
    QString accessToken() const;
    QString refreshToken() const;
    bool isAuthenticated() const { return m_isAuthenticated; }
    bool isAuthReady() const { return m_isAuthReady; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }

    // Restores the saved session; always ends with isAuthReady true.
    QCoro::Task<> initAuth();
    // The server's sign-in payload; on failure error() holds the text to show.
    QCoro::Task<LoginResult> login(QString email, QString password);
    // A demonstration session that needs no server.
    QCoro::Task<> demoLogin();
    // The user's own sign-out: sends the queue when online, then forgets the session,
    // the cached data, the queue and the stored school context.
    QCoro::Task<> logout();
    // The sign-out forced by the server refusing the refresh token. The user did not
    // choose it, so the unsent queue is kept for this user's next sign-in; the
    // demonstration's writes are dropped and the sign-in screen says why it ended.
    QCoro::Task<> endRejectedSession();
    // A repeat of the same passwords after a failure without a reply carries the same
    // Idempotency-Key, so a change the server made but whose reply was lost is not refused.
    QCoro::Task<ApiResult> completePasswordUpdate(QString currentPassword, QString newPassword);
    QCoro::Task<> setTokens(QString accessToken, QString refreshToken);
    void clearError();

    // The display name of a staff record: its name, else its name parts, else its
    // e-mail address, else "Staff Member".
    static QString displayNameOf(const QJsonObject &staff);

Q_SIGNALS:
    void userChanged();
    void authenticatedChanged(bool authenticated);
    void authReadyChanged();
    void loadingChanged(bool loading);
    void errorChanged();

private:
    QCoro::Task<> storeSession(QString accessToken, QString refreshToken, QJsonObject user);
    // Forgets the session, the cached data, the queue and the stored school context.
    QCoro::Task<> endSession();
    // A saved session that fails its checks at start, so it does not come back at the next.
    void forgetStoredSession();
    void signIn(const QString &accessToken, const QString &refreshToken, const QJsonObject &user);
    void signOut();
    void applyTokens(const QString &accessToken, const QString &refreshToken);
    void onTokensChanged();
    void resolveCaCount(const std::optional<QJsonValue> &caCount);
    void setUser(const std::optional<QJsonObject> &user);
    void setAuthenticated(bool authenticated);
    void setLoading(bool loading);
    void setError(const std::optional<QString> &error);

    ApiClient &m_api;
    SessionTokens &m_tokens;
    SecureStorage &m_secureStorage;
    OfflineCache &m_cache;
    MutationQueue &m_queue;
    SchoolStore &m_schoolStore;

    std::optional<QJsonObject> m_user;
    bool m_isAuthenticated = false;
    bool m_isAuthReady = false;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    bool m_applyingTokens = false;
    bool m_endingSession = false;
    struct PasswordUpdateAttempt
    {
        QByteArray digest; // of the two passwords
        QString key;
    };
    // The password update that got no reply, until a reply comes.
    std::optional<PasswordUpdateAttempt> m_passwordUpdateAttempt;
};
