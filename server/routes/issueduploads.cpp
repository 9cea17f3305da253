/*
 * Tells the type of an uploaded file from its leading bytes, records accepted files in the uploads
 * table and later finds out whether an address belongs to one of them. Both address checks first
 * reduce the address to a stored name with nameIn() and then look for a row with that name and the
 * given school.
 */
#include "routes/issueduploads.h"

#include "storage/database.h"
#include "storage/timestamps.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace IssuedUploads {

QString contentTypeOf(const QByteArray &bytes)
{
    // Content shorter than a signature does not match it, so an empty file ends up with an empty
    // type.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return u"image/png"_s;
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return u"image/jpeg"_s;
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return u"image/gif"_s;
    if (bytes.startsWith("%PDF-"))
        return u"application/pdf"_s;
    return {};
}

void record(Database &database, const QString &name, const QString &schoolId, const QString &staffId,
            const QString &contentType, qint64 size)
{
    database.execute("INSERT INTO uploads (name, school_id, content_type, size, uploaded_by, created_at) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     { name, schoolId, contentType, size, staffId, isoNow() });
}

QString nameIn(const QString &address)
{
    // A stored name is 24 lowercase hexadecimal digits without an extension, so
    // "/uploads/0123456789abcdef01234567.png" yields an empty name.
    static const QRegularExpression storedName(u"^[0-9a-f]{24}$"_s);
    const QString path = QUrl(address).path();
    const QString prefix = QString::fromLatin1(PathPrefix);
    if (!path.startsWith(prefix))
        return {};
    const QString name = path.mid(prefix.size());
    return storedName.match(name).hasMatch() ? name : QString();
}

bool issuedTo(Database &database, const QString &schoolId, const QString &address)
{
    const QString name = nameIn(address);
    return !name.isEmpty()
        && database.scalar("SELECT COUNT(*) FROM uploads WHERE name = ? AND school_id = ?",
                           { name, schoolId })
        > 0;
}

bool isPictureIssuedTo(Database &database, const QString &schoolId, const QString &address)
{
    const QString name = nameIn(address);
    // An address that is not an upload is refused without a query. A PDF passes issuedTo() but
    // fails here on its recorded type.
    return !name.isEmpty()
        && database.scalar("SELECT COUNT(*) FROM uploads WHERE name = ? AND school_id = ? AND content_type "
                           "LIKE 'image/%'",
                           { name, schoolId })
        > 0;
}

} // namespace IssuedUploads
