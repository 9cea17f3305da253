#pragma once

#include <QByteArray>
#include <QString>

class Database;

// The files this server accepted: what they really are, and which school they belong to.
namespace IssuedUploads {

constexpr qint64 MaxBytes = 5 * 1024 * 1024;
// Where a file is served, after the origin.
constexpr const char *PathPrefix = "/uploads/";

// "image/png", "image/jpeg", "image/gif" or "application/pdf" from the file's first bytes;
// empty for anything else, whatever the file's name or declared type says.
QString contentTypeOf(const QByteArray &bytes);

// Keeps the record of an accepted file under its stored name.
void record(Database &database, const QString &name, const QString &schoolId, const QString &staffId,
            const QString &contentType, qint64 size);

// True when `address` is the address of a file this server issued for `schoolId`.
bool issuedTo(Database &database, const QString &schoolId, const QString &address);

// True when `address` is a picture (PNG, JPEG or GIF) this server issued for `schoolId`.
bool isPictureIssuedTo(Database &database, const QString &schoolId, const QString &address);

// The stored name an upload address ends in; empty when it is not one.
QString nameIn(const QString &address);

} // namespace IssuedUploads
