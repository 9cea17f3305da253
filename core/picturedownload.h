#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

class ApiClient;

// Fetches a picture the School API server keeps (a staff member's picture, the school's logo).
// An address comes from the server's records, which other users write, so only files at the
// API's own origin are fetched: never a third party that would learn who looks, nor a local file.
namespace PictureDownload {

// The same scheme, host and port as the API (https, or http only where the API itself is a
// loopback test server), and no user name or password in the address.
bool mayLoad(const QString &address, const QUrl &apiBaseUrl);

// The picture's bytes, at most FileUpload::maxBytes; or why there are none. Never from the
// offline cache: a picture not reachable now is simply not shown.
QCoro::Task<Result<QByteArray, QString>> fetch(ApiClient &api, QString address);

} // namespace PictureDownload
