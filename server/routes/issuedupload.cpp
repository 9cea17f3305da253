/*
 * Turns away a picture address unless it is a well-formed web URL whose name is recorded as a
 * picture of the caller's school.
 */
#include "routes/issuedupload.h"

#include "http/httperror.h"
#include "http/requestcontext.h"
#include "routes/issueduploads.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace IssuedUpload {

void require(RequestContext &context, const QString &address, const QString &what)
{
    const QUrl url(address, QUrl::StrictMode);
    const bool web = url.scheme() == u"https"_s || url.scheme() == u"http"_s;
    // The database is asked last, only for an address that has passed the URL tests.
    if (!url.isValid() || !web || url.host().isEmpty() || !url.userInfo().isEmpty()
        || !IssuedUploads::isPictureIssuedTo(context.database(), context.principal().schoolId(), address))
        throw HttpError(422, u"The %1 must be a picture uploaded to this server."_s.arg(what));
}

} // namespace IssuedUpload
