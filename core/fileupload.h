#pragma once

#include "core/result.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

class ApiClient;

// Sends one file from this computer to the School API server, which keeps it and answers with
// the address it serves it from (a notice's attachment, a school's logo, a picture). Sent
// directly, never queued: a file is read and sent now or not at all.
namespace FileUpload {

// The server keeps nothing larger; a larger file is refused here before it is read.
constexpr qint64 maxBytes = 5 * 1024 * 1024;

// The address the server issued, or the text to show: the server's `message`, the offline
// sentence, a problem with the file itself, or `fallback`.
QCoro::Task<Result<QString, QString>> send(ApiClient &api, QString filePath, QString fallback);

// The address in an upload reply: the body's `fileUrl`, else `data.fileUrl`; empty when neither.
QString addressIn(const QJsonValue &body);

} // namespace FileUpload
