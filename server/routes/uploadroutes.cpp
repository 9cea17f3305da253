/*
 * Takes one file from a signed-in caller, stores it under a generated name and serves it back at
 * an address containing that name. An upload writes the file first and then its row in the uploads
 * table, which holds the content type found from the bytes. Serving needs both: the row for the
 * type and the file for the content.
 */
#include "routes/uploadroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/issueduploads.h"
#include "storage/connectionpool.h"
#include "storage/database.h"
#include "storage/recordid.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The address the caller reached this server by, so the file's address opens from the same place.
QString originOf(const httplib::Request &request)
{
    // Behind a proxy that ends TLS this server sees plain HTTP, so the forwarded header decides
    // the scheme. Anything but exactly "https" gives http.
    const bool secure = request.get_header_value("X-Forwarded-Proto") == "https";
    return (secure ? u"https://"_s : u"http://"_s) + QString::fromStdString(request.get_header_value("Host"));
}

Reply upload(RequestContext &context, const QString &folder)
{
    const httplib::Request &request = context.request();
    if (!request.has_file("file"))
        throw HttpError(422, u"Choose a file to upload."_s);
    const httplib::MultipartFormData part = request.get_file_value("file");
    const QByteArray bytes = QByteArray::fromStdString(part.content);
    if (bytes.isEmpty())
        throw HttpError(422, u"The file is empty."_s);
    if (bytes.size() > IssuedUploads::MaxBytes)
        throw HttpError(413, u"The file is larger than 5 MB."_s);
    // The declared type and the file name are the sender's word; only the bytes are checked.
    const QString contentType = IssuedUploads::contentTypeOf(bytes);
    if (contentType.isEmpty())
        throw HttpError(422, u"Only PNG, JPEG and GIF pictures and PDF documents can be uploaded."_s);

    // The sender's file name plays no part in the path. The name must fit the 24 hex digits of the
    // route registered below, or the address given out would not open.
    const QString name = RecordId::make();
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // half file under the final name.
    QSaveFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw HttpError(503, u"The file could not be stored right now. Please try again."_s);
    const Principal &principal = context.principal();
    try {
        IssuedUploads::record(context.database(), name, principal.schoolId(), principal.staffId(),
                              contentType, bytes.size());
    } catch (...) {
        // Without its row the file could not be served, so it is removed before the error goes on
        // to the caller.
        QFile::remove(QDir(folder).filePath(name));
        throw;
    }
    const QString address = originOf(request) + QString::fromLatin1(IssuedUploads::PathPrefix) + name;
    const QJsonObject issued { { u"fileUrl"_s, address },
                               { u"contentType"_s, contentType },
                               { u"size"_s, qint64(bytes.size()) } };
    return Reply::created(
        { { u"message"_s, u"File uploaded."_s }, { u"fileUrl"_s, address }, { u"data"_s, issued } });
}

void serve(const httplib::Request &request, httplib::Response &response, ConnectionPool &pool,
           const QString &folder)
{
    const QString name = QString::fromStdString(request.matches[1]);
    QString contentType;
    {
        // The inner block gives the connection back to the pool before the file is read, so
        // reading from disk does not hold one up.
        ConnectionPool::Lease database = pool.acquire();
        Statement row = database->query("SELECT content_type FROM uploads WHERE name = ?", { name });
        if (row.next())
            contentType = row.text(0);
    }
    QFile file(QDir(folder).filePath(name));
    // A name without a row and a row without a readable file get the same 404.
    if (contentType.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        Reply::failure(404, u"There is no such file."_s).writeTo(response);
        return;
    }
    const QByteArray bytes = file.readAll();
    // The browser must keep to the recorded type and download the file instead of showing it. Its
    // own cache may keep it for a day, 86400 seconds, but shared caches may not.
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Content-Disposition", "attachment");
    response.set_header("Cache-Control", "private, max-age=86400");
    response.set_content(bytes.toStdString(), contentType.toStdString());
}

} // namespace

void registerUploadRoutes(Router &router, httplib::Server &server, ConnectionPool &pool,
                          const QString &folder)
{
    // mkpath also succeeds when the directory is already there. A failure stops the registration,
    // so it does not wait for the first upload to show.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the uploads directory " + folder.toStdString());
    router.post("/upload/single", Access::signedIn(),
                [folder](RequestContext &context) { return upload(context, folder); });
    // Outside the API's prefix and without a token: the unguessable name is the key, so that
    // a browser opening a notice's attachment can fetch it.
    server.Get(std::string(IssuedUploads::PathPrefix) + "([0-9a-f]{24})",
               [&pool, folder](const httplib::Request &request, httplib::Response &response) {
                   // The folder is copied into the handler, but the pool is held by reference and
                   // must outlive the server.
                   serve(request, response, pool, folder);
               });
}
