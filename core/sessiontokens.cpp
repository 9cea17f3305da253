/*
 * Replaces both session tokens together and emits tokensChanged() only when at least one of them
 * differs.
 */
#include "core/sessiontokens.h"

void SessionTokens::setTokens(const QString &accessToken, const QString &refreshToken)
{
    if (m_accessToken == accessToken && m_refreshToken == refreshToken)
        return;
    m_accessToken = accessToken;
    m_refreshToken = refreshToken;
    Q_EMIT tokensChanged();
}

void SessionTokens::clear()
{
    setTokens({}, {});
}
