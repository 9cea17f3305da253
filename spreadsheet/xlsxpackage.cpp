/*
 * Opens an .xlsx as a zip archive in memory and hands out its parts by name, fully inflated. open
 * refuses damaged, encrypted or oversized archives before any part is inflated, and part then
 * counts the bytes that really come out. That count is kept in the object and adds up over calls,
 * so the limit covers the parts read together, and reading one part twice counts it twice.
 */
#include "spreadsheet/xlsxpackage.h"

#include "spreadsheet/spreadsheetlogging.h"

#include <zip.h>

using namespace Qt::StringLiterals;
using Spreadsheet::failure;
using Spreadsheet::ReadProblem;

void XlsxPackage::Closer::operator()(zip *archive) const
{
    // The archive is opened read-only, so there is nothing to save; zip_discard frees it without
    // trying to write.
    zip_discard(archive);
}

XlsxPackage::XlsxPackage(QByteArray bytes, std::unique_ptr<zip, Closer> archive, Spreadsheet::Limits limits)
    : m_bytes(std::move(bytes))
    , m_archive(std::move(archive))
    , m_limits(limits)
{ }

Result<XlsxPackage, Spreadsheet::ReadFailure> XlsxPackage::open(const QByteArray &bytes,
                                                                const Spreadsheet::Limits &limits)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays with the QByteArray. The package
    // keeps a copy of that array, sharing the same memory, so the pointer given here remains valid
    // after open returns.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return Failure(failure(ReadProblem::Damaged, limits));
    }
    zip *archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        qCInfo(lcSpreadsheet) << "[spreadsheet] not a readable zip:" << zip_error_strerror(&error);
        // libzip takes over the source only when opening succeeds, so here it still has to be
        // freed.
        zip_source_free(source);
        zip_error_fini(&error);
        return Failure(failure(ReadProblem::Damaged, limits));
    }
    zip_error_fini(&error);
    XlsxPackage package(bytes, std::unique_ptr<zip, Closer>(archive), limits);
    // What the archive claims refuses most bombs before anything is inflated; the count
    // kept while reading catches the archives that lie.
    qint64 claimed = 0;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < entries; ++index) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0)
            return Failure(failure(ReadProblem::Damaged, limits));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return Failure(failure(ReadProblem::PasswordProtected, limits));
        // Each size is capped at one above the limit, so a huge claim can neither turn negative as
        // a qint64 nor overflow the sum: with a limit of 100, a claim of 2^63 counts as 101 and is
        // refused.
        if (stat.valid & ZIP_STAT_SIZE)
            claimed += qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(limits.unpackedBytes) + 1));
        if (claimed > limits.unpackedBytes)
            return Failure(failure(ReadProblem::UnpacksTooLarge, limits));
    }
    return package;
}

bool XlsxPackage::has(const QString &name) const
{
    return zip_name_locate(m_archive.get(), name.toUtf8().constData(), 0) >= 0;
}

Result<QByteArray, Spreadsheet::ReadFailure> XlsxPackage::part(const QString &name)
{
    const zip_int64_t index = zip_name_locate(m_archive.get(), name.toUtf8().constData(), 0);
    if (index < 0)
        return Failure(failure(ReadProblem::Damaged, m_limits));
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0), &zip_fclose);
    if (!file)
        return Failure(failure(ReadProblem::Damaged, m_limits));
    QByteArray content;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
        if (read < 0) // a failed inflate or checksum: the file was cut short or damaged
            return Failure(failure(ReadProblem::Damaged, m_limits));
        if (read == 0)
            break;
        // Counted before the chunk is kept, so content never grows past the limit.
        m_unpacked += read;
        if (m_unpacked > m_limits.unpackedBytes)
            return Failure(failure(ReadProblem::UnpacksTooLarge, m_limits));
        content.append(buffer, qsizetype(read));
    }
    return content;
}
