/*
 * Uploads one file as a multipart form and returns the address from the reply. Problems with the
 * file end the upload before any request is made; after that, a failed request or a reply without
 * an address becomes a text for the screen, so the caller gets either an address or a displayable
 * error.
 */
#include "core/fileupload.h"

#include "core/apiclient.h"
#include "core/errortext.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

QString tooLargeText()
{
    return QStringLiteral("The file is larger than 5 MB. Choose a smaller file.");
}

QString unreadableText(const QString &filePath)
{
    return QStringLiteral("Could not read \"%1\".").arg(QFileInfo(filePath).fileName());
}

// Read before the coroutine's first suspension: a file is taken as it is when chosen.
Result<MultipartForm, QString> formWith(const QString &filePath)
{
    QFile file(filePath);
    // A missing file has size 0 and passes this check, so it is reported as unreadable by the open
    // below.
    if (file.size() > FileUpload::maxBytes)
        return Failure { tooLargeText() };
    if (!file.open(QIODevice::ReadOnly))
        return Failure { unreadableText(filePath) };
    // Asking for one byte over the limit exposes a file that grew after the size check: 5,242,880
    // bytes pass, while 5,242,881 are refused, and no more than that is held in memory.
    QByteArray content = file.read(FileUpload::maxBytes + 1);
    if (content.size() > FileUpload::maxBytes)
        return Failure { tooLargeText() };
    // A read that breaks off returns the bytes it got so far, so without this check a truncated
    // file could be sent.
    if (file.error() != QFileDevice::NoError)
        return Failure { unreadableText(filePath) };
    // The server decides what the file is from its bytes; the declared type is only a hint.
    return MultipartForm { { { QStringLiteral("file"), std::move(content), QFileInfo(filePath).fileName(),
                               QStringLiteral("application/octet-stream") } } };
}

} // namespace

QString FileUpload::addressIn(const QJsonValue &body)
{
    const QJsonObject record = body.toObject();
    const QString top = record.value("fileUrl"_L1).toString();
    // An empty top-level address counts as missing. A body that is not an object gives an empty
    // text through both lookups.
    return top.isEmpty() ? record.value("data"_L1).toObject().value("fileUrl"_L1).toString() : top;
}

QCoro::Task<Result<QString, QString>> FileUpload::send(ApiClient &api, QString filePath, QString fallback)
{
    Result<MultipartForm, QString> form = formWith(filePath);
    if (!form)
        co_return Failure { form.error() };
    auto sending = api.post(u"/upload/single"_s, std::move(form).value());
    const ApiResult result = co_await sending;
    if (!result)
        co_return Failure { errorText(result.error(), fallback) };
    // A successful status alone is not enough: without an address the caller has nothing to refer
    // to, so it counts as a failure.
    const QString address = addressIn(result.value().data);
    if (address.isEmpty())
        co_return Failure { fallback };
    co_return address;
}
