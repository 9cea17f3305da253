#pragma once

#include <QString>

class RequestContext;

// The one check every stored picture address (a staff member's picture, the school's
// logo) passes: it must be a file this server issued through its upload route, so that
// no record points the clients at somebody else's address.
namespace IssuedUpload {

// Throws HttpError 422 naming `what` when address may not be stored.
void require(RequestContext &context, const QString &address, const QString &what);

} // namespace IssuedUpload
