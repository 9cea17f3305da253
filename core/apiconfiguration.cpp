/*
 * Decides which server address the client talks to. resolve picks one text from the environment
 * value and the arguments, and parseBaseUrl turns that text into a URL or into a message for the
 * user. The built-in address is used as it stands, without passing through those checks.
 */
#include "core/apiconfiguration.h"

#include "core/loopbackhost.h"

#include "core/buildconfig.h"

QUrl ApiConfiguration::builtInBaseUrl()
{
    return QUrl(QString::fromLatin1(Quillory::BuildConfig::apiBaseUrl));
}

Result<QUrl, QString> ApiConfiguration::parseBaseUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host is checked apart from validity because a relative text such as "school/api" can be
    // a valid URL and still name no server.
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return Failure {
            QStringLiteral("The School API address \"%1\" is not a valid http(s) address.").arg(text)
        };
    if (scheme == QLatin1String("http")) {
        if (!isLoopbackHost(url.host()))
            return Failure {
                QStringLiteral("The School API address \"%1\" must use https unless it is on this computer.")
                    .arg(text)
            };
    }
    if (url.hasQuery() || url.hasFragment())
        return Failure {
            QStringLiteral("The School API address \"%1\" must not carry a query or fragment.").arg(text)
        };
    return url;
}

Result<ApiConfiguration, QString> ApiConfiguration::resolve(const QStringList &arguments,
                                                            const QString &environmentValue)
{
    QString chosen = environmentValue;
    // The scan runs to the end, so of two --api-url options the last one wins.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--api-url")) {
            if (i + 1 >= arguments.size())
                return Failure { QStringLiteral("The option --api-url needs an address.") };
            // Stepping i over the address keeps it from being read as an option itself.
            chosen = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--api-url="))) {
            chosen = argument.mid(int(qstrlen("--api-url=")));
        }
    }
    // An empty "--api-url=" also ends here, even when the environment names an address.
    if (chosen.isEmpty())
        return ApiConfiguration { builtInBaseUrl() };
    Result<QUrl, QString> url = parseBaseUrl(chosen);
    if (!url)
        return Failure { url.error() };
    return ApiConfiguration { url.value() };
}
