/*
 * Fetches the release manifest, decides whether it offers a newer version, then downloads,
 * verifies and installs the package for this system. check returns a handle that carries the
 * manifest, and downloadAndInstall picks its package from that handle without a second request.
 * The package goes to a reserved file, which is handed to the installer or UpdateInstaller only
 * after its signature has passed. restart comes last and depends on m_installerOwnsRestart, which
 * a successful hand-off sets. The work runs in coroutines, so the service may be destroyed during
 * a wait, and each wait on the network or the verification is followed by a check for that.
 */
#include "shell/updateservice.h"

#include "core/updaterrules.h"
#include "shell/installerhandoff.h"
#include "shell/processservice.h"
#include "shell/shelllogging.h"
#include "shell/updatesignature.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QtConcurrent>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Deletion is left to the event loop, because a reply must not be destroyed while one of its
// signals is still being delivered.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};
using ReplyPointer = std::unique_ptr<QNetworkReply, ReplyDeleter>;

QString invalidManifest()
{
    return QStringLiteral("Could not fetch a valid release JSON from the remote");
}

QNetworkRequest makeRequest(const QUrl &url, int timeoutMs)
{
    QNetworkRequest request(url);
    // The timeout limits silence, not the whole transfer: a large package may take far longer than
    // 30 seconds as long as bytes keep arriving.
    request.setTransferTimeout(timeoutMs);
    // Never from https to http, whatever the server's redirects say.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    return request;
}

} // namespace

UpdateService::UpdateService(UpdateBackendSettings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{ }

QNetworkAccessManager &UpdateService::network()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return *m_network;
}

// There are three outcomes: a Failure with a message, an empty optional when there is nothing to
// offer, and a handle for a newer release.
QCoro::Task<UpdaterBackend::CheckResult> UpdateService::check()
{
    if (!UpdaterRules::isAllowedDownloadUrl(m_settings.endpoint.toString()))
        co_return Failure { u"The update endpoint is not an HTTPS address."_s };

    // Becomes null if the service is destroyed during the wait; members must not be touched after
    // the co_await until it has been tested.
    QPointer<UpdateService> self(this);
    ReplyPointer reply(network().get(makeRequest(m_settings.endpoint, m_settings.transferTimeoutMs)));
    const qint64 limit = m_settings.maximumManifestBytes;
    bool oversized = false;
    connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
            [&oversized, limit, r = reply.get()](qint64 received, qint64) {
                // The flag makes sure the abort is queued once, however many progress signals
                // follow. It also lets the code below tell this abort from a network failure.
                if (received > limit && !oversized) {
                    oversized = true;
                    QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
                }
            });
    auto finishing = qCoro(reply.get()).waitForFinished();
    co_await finishing;
    if (!self)
        co_return Failure { invalidManifest() };

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (oversized)
        co_return Failure { invalidManifest() };
    // A status of 0 means no HTTP answer came at all. A 404 also sets an error, but it has a
    // status and is reported further down as an invalid manifest.
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        qCWarning(lcShell).noquote() << "[Quillory Updater] Manifest request failed:" << reply->errorString();
        co_return Failure { u"Could not connect to update servers."_s };
    }
    // 204 is the server's way of saying that there is no release to offer.
    if (status == 204)
        co_return std::optional<UpdateHandle> {};
    if (status != 200)
        co_return Failure { invalidManifest() };

    const QByteArray body = reply->readAll();
    // Counts the bytes really read, so the limit does not depend on when progress was reported.
    if (body.size() > limit)
        co_return Failure { invalidManifest() };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const QJsonObject manifest = document.object();
    const QString version = manifest.value(QLatin1String("version")).toString();
    // Reading the fields before this test does no harm: after a parse error the object is empty
    // and version is an empty string. A body cut off in transit is also caught here, as broken
    // JSON.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || !UpdaterRules::compareVersions(version, m_settings.currentVersion)
        || !manifest.value(QLatin1String("platforms")).isObject())
        co_return Failure { invalidManifest() };

    if (!UpdaterRules::isNewer(version, m_settings.currentVersion))
        co_return std::optional<UpdateHandle> {};
    const auto entry = UpdaterRules::choosePlatformEntry(
        manifest.value(QLatin1String("platforms")).toObject(),
        UpdaterRules::platformKeys(m_settings.platform, m_settings.installerKind));
    // A newer release without a package for this system counts as no update, not as a failure.
    if (!entry) {
        qCInfo(lcShell).noquote() << "[Quillory Updater] The release" << version << "has no entry for"
                                  << m_settings.platform;
        co_return std::optional<UpdateHandle> {};
    }

    UpdateHandle handle;
    // The handle carries v1.4.0 as 1.4.0; the comparisons above used the manifest's own spelling.
    handle.version = version.startsWith(QLatin1Char('v')) ? version.mid(1) : version;
    handle.currentVersion = m_settings.currentVersion;
    handle.date = manifest.value(QLatin1String("pub_date")).toString();
    handle.body = manifest.value(QLatin1String("notes")).toString();
    // Kept whole so that downloadAndInstall can find the package address and signature in it.
    handle.manifest = manifest;
    co_return std::optional<UpdateHandle> { handle };
}

QCoro::Task<std::optional<QString>> UpdateService::downloadAndInstall(UpdateHandle handle,
                                                                      EventListener onEvent)
{
    // Parsed before any request, so an unusable key fails without downloading anything.
    const auto key = UpdateSignature::parsePublicKey(m_settings.publicKey);
    if (!key)
        co_return key.error();
    const auto entry = UpdaterRules::choosePlatformEntry(
        handle.manifest.value(QLatin1String("platforms")).toObject(),
        UpdaterRules::platformKeys(m_settings.platform, m_settings.installerKind));
    if (!entry)
        co_return u"The release has no package for this system."_s;
    const QString address = entry->value(QLatin1String("url")).toString();
    const QByteArray signature = entry->value(QLatin1String("signature")).toString().toUtf8();
    if (!UpdaterRules::isAllowedDownloadUrl(address))
        co_return u"The update package address is not an HTTPS address."_s;

    // Only a name is reserved here: a temporary file object would hold the file open for
    // writing, and a file open for writing cannot be run as an installer.
    const QDir downloadFolder(m_settings.downloadFolder.isEmpty() ? QDir::tempPath()
                                                                  : m_settings.downloadFolder);
    QString packagePath;
    {
        // The constructor only takes the name pattern; open creates the file. That is why mkpath
        // can still make the folder in the condition below.
        QTemporaryFile reserved(downloadFolder.filePath(
            InstallerHandOff::packageFileTemplate(m_settings.installerKind, QUrl(address))));
        if (!downloadFolder.mkpath(u"."_s) || !reserved.open())
            co_return u"The update could not be saved: no room for a temporary file."_s;
        // Without this the end of the block would delete the file and give up the reserved name.
        reserved.setAutoRemove(false);
        packagePath = reserved.fileName();
    }
    // Removes the package on each later return, failed or not, unless the installer branch
    // dismisses it.
    auto removePackage = qScopeGuard([packagePath] { QFile::remove(packagePath); });

    QPointer<UpdateService> self(this);
    auto downloading = download(QUrl(address), packagePath, onEvent);
    const std::optional<QString> downloadFailure = co_await downloading;
    if (!self)
        co_return u"The update was cancelled."_s;
    if (downloadFailure)
        co_return downloadFailure;

    // Hashing a large package takes a while; the window keeps drawing meanwhile.
    const UpdateSignature::PublicKey trusted = key.value();
    // The worker thread gets its own copies, so it does not depend on the service or this
    // coroutine still existing.
    QFuture<std::optional<QString>> verifying = QtConcurrent::run([packagePath, signature, trusted] {
        return UpdateSignature::verifyFile(packagePath, signature, trusted);
    });
    const std::optional<QString> signatureFailure = co_await verifying;
    if (!self)
        co_return u"The update was cancelled."_s;
    if (signatureFailure) {
        qCWarning(lcShell).noquote() << "[Quillory Updater] Refused the downloaded release:"
                                     << *signatureFailure;
        co_return signatureFailure;
    }
    // Sent once the signature has passed, not when the last byte arrives; a refused package never
    // reports Finished.
    if (onEvent)
        onEvent({ DownloadEvent::Kind::Finished });

    if (m_settings.installerKind == InstallerHandOff::installerKind) {
        // The installer runs after this process has ended; the next program removes it.
        removePackage.dismiss();
        // A temporary file is created without the right to execute. The existing permissions are
        // read first so that they are kept.
        QFile::setPermissions(packagePath, QFile::permissions(packagePath) | QFileDevice::ExeOwner);
        if (std::optional<QString> failure = InstallerHandOff::start(packagePath, m_settings.processId))
            co_return failure;
        // Set only after a successful start; restart then quits instead of launching the program.
        m_installerOwnsRestart = true;
        co_return std::nullopt;
    }
    auto installing = UpdateInstaller::install(packagePath, m_settings.target);
    // Awaited here rather than passed on, so the guard does not delete the package while it is
    // being unpacked.
    co_return co_await installing;
}

// Writes the body of url to filePath and returns an empty optional when it is complete. The file
// is left in place on failure; the caller's guard removes it.
QCoro::Task<std::optional<QString>> UpdateService::download(QUrl url, QString filePath, EventListener onEvent)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return u"The update could not be saved: the temporary file cannot be written."_s;

    QPointer<UpdateService> self(this);
    ReplyPointer reply(network().get(makeRequest(url, m_settings.transferTimeoutMs)));
    QNetworkReply *const raw = reply.get();
    const qint64 limit = m_settings.maximumPackageBytes;
    // The lambdas below change these locals by reference. They live in the coroutine's frame and
    // so outlast the suspension at co_await.
    qint64 received = 0;
    bool started = false;
    std::optional<QString> failure;

    // The first reason is kept. The abort that follows produces an error of its own, which must
    // not replace it.
    auto stop = [raw, &failure](const QString &why) {
        if (failure)
            return;
        failure = why;
        // Aborting from inside readyRead would finish the reply under our feet.
        QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    // Handles whatever has arrived so far. It runs on each readyRead and once more after the reply
    // has finished.
    auto take = [&] {
        if (failure)
            return;
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Tested before reading, so the text of an error page is never written into the package.
        if (status != 200) {
            stop(u"The update package could not be downloaded (HTTP %1)."_s.arg(status));
            return;
        }
        if (!started) {
            started = true;
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            // An announced length above the limit stops the download before anything is written. A
            // missing length is allowed, and the running count below takes over.
            if (length.isValid() && length.toLongLong() > limit) {
                stop(u"The update package is larger than allowed and was not downloaded."_s);
                return;
            }
            if (onEvent)
                onEvent({ DownloadEvent::Kind::Started,
                          length.isValid() ? std::optional<qint64>(length.toLongLong()) : std::nullopt });
        }
        const QByteArray chunk = raw->readAll();
        if (chunk.isEmpty())
            return;
        received += chunk.size();
        // With the default limit, exactly 536870912 bytes are accepted and one more is refused.
        // The chunk that crosses the limit is not written.
        if (received > limit) {
            stop(u"The update package is larger than allowed and was not downloaded."_s);
            return;
        }
        if (file.write(chunk) != chunk.size()) {
            stop(u"The update could not be saved: the disk may be full."_s);
            return;
        }
        // Progress carries the size of this chunk, not the total; a listener has to add them up.
        if (onEvent)
            onEvent({ DownloadEvent::Kind::Progress, std::nullopt, chunk.size() });
    };
    connect(raw, &QNetworkReply::readyRead, raw, take);

    auto finishing = qCoro(raw).waitForFinished();
    co_await finishing;
    if (!self)
        co_return u"The update was cancelled."_s;
    const bool answered = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 0;
    // Picks up bytes that no readyRead delivered, and lets an answer without a body, such as an
    // empty 404, record its status as the failure.
    if (!failure && answered)
        take();
    if (failure)
        co_return failure;
    if (!answered) {
        qCWarning(lcShell).noquote() << "[Quillory Updater] Download failed:" << raw->errorString();
        co_return u"The update package could not be downloaded: the connection failed."_s;
    }
    const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
    // A connection lost midway still has status 200, so the lengths decide: 600 bytes received of
    // 1000 announced is incomplete.
    if (!started || (length.isValid() && received != length.toLongLong()))
        co_return u"The update package arrived incomplete and was not installed."_s;
    // QFile buffers its writes, so a full disk may show only here.
    if (!file.flush())
        co_return u"The update could not be saved: the disk may be full."_s;
    file.close();
    co_return std::nullopt;
}

std::optional<QString> UpdateService::restart()
{
    // The installer waits for this process to end, so quitting is what lets it go on. quit returns
    // at once, and the process ends when the event loop does.
    if (m_installerOwnsRestart) {
        QCoreApplication::quit();
        return std::nullopt;
    }
    if (!ProcessService::restart(m_settings.target.executable))
        return QStringLiteral(
            "The update was installed, but Quillory could not be started again. Please start it yourself.");
    return std::nullopt;
}

void UpdateService::removeLeftoverInstallers() const
{
    // With no folder configured, packages went to the system's temporary folder, which is not
    // searched.
    if (!m_settings.downloadFolder.isEmpty())
        InstallerHandOff::removeLeftovers(m_settings.downloadFolder);
}
