#pragma once

#include "core/result.h"

#include <QStringList>
#include <QUrl>

// Where the School API server lives. The address is fixed when the program is
// built; developers and tests may point a build elsewhere with the environment
// variable QUILLORY_API_URL or the option --api-url (the option wins).
struct ApiConfiguration
{
    QUrl baseUrl;

    static QUrl builtInBaseUrl();
    // An https address anywhere, or plain http to this computer only, so that a
    // session's tokens never cross a network in the clear.
    static Result<QUrl, QString> parseBaseUrl(const QString &text);
    static Result<ApiConfiguration, QString> resolve(const QStringList &arguments,
                                                     const QString &environmentValue);
};
