#pragma once

#include "spreadsheet/sheetread.h"

#include <QByteArray>

#include <memory>

struct zip;

// The zip file an .xlsx is, opened in memory. Every part read is counted against the
// unpacked-size limit as it is inflated, whatever sizes the archive claims.
class XlsxPackage final
{
public:
    static Result<XlsxPackage, Spreadsheet::ReadFailure> open(const QByteArray &bytes,
                                                              const Spreadsheet::Limits &limits);

    bool has(const QString &name) const;
    Result<QByteArray, Spreadsheet::ReadFailure> part(const QString &name);

private:
    struct Closer
    {
        void operator()(zip *archive) const;
    };

    XlsxPackage(QByteArray bytes, std::unique_ptr<zip, Closer> archive, Spreadsheet::Limits limits);

    QByteArray m_bytes; // the archive reads from these bytes, so they live as long as it
    std::unique_ptr<zip, Closer> m_archive;
    Spreadsheet::Limits m_limits;
    qint64 m_unpacked = 0;
};
