#pragma once

#include <QObject>
#include <QString>

// The signed-in session's tokens as the API client sends them. The session store
// owns the sign-in and persistence; this object only holds the current pair so
// that the API client and the session store need not know each other.
class SessionTokens final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const QString &accessToken() const { return m_accessToken; }
    const QString &refreshToken() const { return m_refreshToken; }

    void setTokens(const QString &accessToken, const QString &refreshToken);
    void clear();

Q_SIGNALS:
    void tokensChanged();

private:
    QString m_accessToken;
    QString m_refreshToken;
};
