/*
 * Checks a picture's address against the API's origin, then downloads it through the API client
 * with a size limit. A refused address returns a failure before any request is made.
 */
#include "core/picturedownload.h"

#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/fileupload.h"

using namespace Qt::StringLiterals;

bool PictureDownload::mayLoad(const QString &address, const QUrl &apiBaseUrl)
{
    const QUrl url(address, QUrl::StrictMode);
    const int defaultPort = url.scheme() == u"https"_s ? 443 : 80;
    return url.isValid() && !url.scheme().isEmpty() && url.scheme() == apiBaseUrl.scheme()
        && (url.scheme() == u"https"_s || url.scheme() == u"http"_s)
        && url.host().compare(apiBaseUrl.host(), Qt::CaseInsensitive) == 0
        && url.port(defaultPort) == apiBaseUrl.port(defaultPort) && url.userInfo().isEmpty();
}

QCoro::Task<Result<QByteArray, QString>> PictureDownload::fetch(ApiClient &api, QString address)
{
    if (!mayLoad(address, api.baseUrl()))
        co_return Failure { u"The picture is not on the school's server."_s };
    RequestOptions options;
    options.keepBytes = true;
    options.maxReplyBytes = FileUpload::maxBytes;
    auto reading = api.get(address, std::move(options));
    const ApiResult result = co_await reading;
    if (!result)
        co_return Failure { errorText(result.error(), u"The picture could not be loaded."_s) };
    co_return result.value().bytes;
}
