/*
 * Drives an update from check to restart and publishes each step through status fields and the
 * changed signal. checkForUpdates stores the handle of an offered release, and startUpdate needs
 * that handle to download and install. Both suspend while the backend works, and the store may be
 * destroyed meanwhile, so they test a guarded pointer before touching members again. Download
 * events arrive in between and update the same fields.
 */
#include "core/updaterstore.h"

#include "core/corelogging.h"
#include "core/updaterrules.h"

#include <QLocale>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

QString defaultReleaseBody(const QString &version)
{
    return QStringLiteral(
               "Quillory Desktop v%1 is now available with new features and stability improvements.")
        .arg(version);
}

QString todayInShortFormat()
{
    return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
}

} // namespace

// Both the backend and the online test may be empty: without a backend a check ends as
// NotAvailable, and without an online test the connection is taken to be there.
UpdaterStore::UpdaterStore(UpdaterBackend *backend, std::function<bool()> isOnline, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_isOnline(std::move(isOnline))
{ }

QString UpdaterStore::statusText(Status status)
{
    switch (status) {
    case Status::Idle:
        return QStringLiteral("idle");
    case Status::Checking:
        return QStringLiteral("checking");
    case Status::Available:
        return QStringLiteral("available");
    case Status::NotAvailable:
        return QStringLiteral("not-available");
    case Status::Downloading:
        return QStringLiteral("downloading");
    case Status::Downloaded:
        return QStringLiteral("downloaded");
    case Status::Error:
        return QStringLiteral("error");
    }
    return {};
}

// Gives true only when a release is on offer. A silent check differs in two ways: being offline
// leaves the state untouched, and a found release does not open the dialog.
QCoro::Task<bool> UpdaterStore::checkForUpdates(bool silent)
{
    if (m_isOnline && !m_isOnline()) {
        if (!silent) {
            m_status = Status::Error;
            m_errorMessage = u"No internet connection. Please check your network connectivity."_s;
            Q_EMIT changed();
        }
        co_return false;
    }
    m_status = Status::Checking;
    m_errorMessage.reset();
    Q_EMIT changed();

    if (!m_backend) {
        qCInfo(lcUpdater) << "[Quillory Updater] Running outside the desktop shell; no update check";
        m_status = Status::NotAvailable;
        m_lastCheckedAt = QDateTime::currentDateTimeUtc();
        Q_EMIT changed();
        co_return false;
    }

    QPointer<UpdaterStore> self(this);
    auto checking = m_backend->check();
    const UpdaterBackend::CheckResult result = co_await checking;
    if (!self)
        co_return false;

    // Records the time for failed checks too, but not for one turned away as offline.
    m_lastCheckedAt = QDateTime::currentDateTimeUtc();
    if (!result) {
        qCWarning(lcUpdater).noquote() << "[Quillory Updater] Check error:" << result.error();
        m_status = Status::Error;
        m_errorMessage
            = result.error().isEmpty() ? u"Could not connect to update servers."_s : result.error();
        Q_EMIT changed();
        co_return false;
    }
    // No handle and a handle marked unavailable are treated alike. The earlier offer is dropped,
    // so startUpdate cannot install a release that is no longer offered.
    if (!result.value() || !result.value()->available) {
        m_status = Status::NotAvailable;
        m_updateInfo.reset();
        m_updateRef.reset();
        m_errorMessage.reset();
        Q_EMIT changed();
        co_return false;
    }

    const UpdateHandle &handle = *result.value();
    m_status = Status::Available;
    m_updateInfo = UpdateInfo { handle.version,
                                handle.body.isEmpty() ? defaultReleaseBody(handle.version) : handle.body,
                                handle.date.isEmpty() ? todayInShortFormat() : handle.date };
    // Kept whole because the backend needs it again for the download, while m_updateInfo holds
    // only the texts to show, with defaults filled in. Both are set before the signals, so
    // listeners find them complete.
    m_updateRef = handle;
    m_errorMessage.reset();
    Q_EMIT changed();
    if (!silent)
        setModalOpen(true);
    co_return true;
}

QCoro::Task<> UpdaterStore::startUpdate()
{
    if (!m_updateRef || !m_backend) {
        fail(u"No update package handle available."_s);
        co_return;
    }
    // The byte count must start from zero, because onDownloadEvent adds to it; a second attempt
    // would otherwise continue from the first one's total.
    m_status = Status::Downloading;
    m_downloadProgress = 0;
    m_downloadedBytes = 0;
    m_totalBytes = 0;
    m_errorMessage.reset();
    Q_EMIT changed();
    setModalOpen(true);

    QPointer<UpdaterStore> self(this);
    // The listener holds the guarded pointer, not `this`, so an event that arrives after the store
    // is gone is ignored.
    auto installing = m_backend->downloadAndInstall(*m_updateRef, [self](const DownloadEvent &event) {
        if (self)
            self->onDownloadEvent(event);
    });
    const std::optional<QString> failure = co_await installing;
    if (!self)
        co_return;
    if (failure) {
        qCWarning(lcUpdater).noquote() << "[Quillory Updater] Installation failed:" << *failure;
        fail(failure->isEmpty() ? u"Failed to install update package."_s : *failure);
        co_return;
    }
    // Set here as well, so the state is right even if the backend sent no Finished event.
    m_status = Status::Downloaded;
    m_downloadProgress = 100;
    Q_EMIT changed();

    // Reached only after a successful installation; a failed restart still turns the status from
    // Downloaded to Error.
    if (const std::optional<QString> restartFailure = m_backend->restart()) {
        qCWarning(lcUpdater).noquote() << "[Quillory Updater] Installation failed:" << *restartFailure;
        fail(*restartFailure);
    }
}

// Signals only a real change, so opening an already open dialog, as startUpdate may do after a
// check, stays quiet.
void UpdaterStore::setModalOpen(bool open)
{
    if (open == m_isModalOpen)
        return;
    m_isModalOpen = open;
    Q_EMIT modalOpenChanged(open);
}

void UpdaterStore::onDownloadEvent(const DownloadEvent &event)
{
    switch (event.kind) {
    case DownloadEvent::Kind::Started:
        // A missing or negative length becomes 0, which downloadPercent reads as unknown, so the
        // percentage stays at 0 while bytes are still counted.
        m_totalBytes = std::max<qint64>(0, event.contentLength.value_or(0));
        break;
    case DownloadEvent::Kind::Progress:
        // Events carry the size of one chunk, not a running total: with 200 bytes announced, two
        // chunks of 50 give 25 and then 50 percent.
        m_downloadedBytes += std::max<qint64>(0, event.chunkLength.value_or(0));
        m_downloadProgress = UpdaterRules::downloadPercent(m_downloadedBytes, m_totalBytes);
        break;
    case DownloadEvent::Kind::Finished:
        m_status = Status::Downloaded;
        m_downloadProgress = 100;
        break;
    }
    Q_EMIT changed();
}

// Leaves the stored handle and the dialog as they are, so the message can be shown there and
// startUpdate can be called again.
void UpdaterStore::fail(const QString &message)
{
    m_status = Status::Error;
    m_errorMessage = message;
    Q_EMIT changed();
}
