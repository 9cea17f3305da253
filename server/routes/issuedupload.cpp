#include "routes/issuedupload.h"

#include "http/httperror.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace IssuedUpload {

void require(RequestContext &, const QString &address, const QString &what)
{
    // Until this server issues uploads itself, only the shape is checked here: an
    // absolute http(s) address without user information. The check against the files
    // the upload route issued belongs in this function.
    const QUrl url(address, QUrl::StrictMode);
    const bool web = url.scheme() == u"https"_s || url.scheme() == u"http"_s;
    if (!url.isValid() || !web || url.host().isEmpty() || !url.userInfo().isEmpty())
        throw HttpError(422, u"The %1 must be a file uploaded to this server."_s.arg(what));
}

} // namespace IssuedUpload
