#pragma once

#include "core/updaterbackend.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

// The application update as the screens see it: whether a newer release is
// offered, its download's progress, why the last attempt failed, and whether
// the update dialog is shown. It lives in memory only; every start is "idle".
class UpdaterStore final : public QObject
{
    Q_OBJECT

public:
    enum class Status { Idle, Checking, Available, NotAvailable, Downloading, Downloaded, Error };

    struct UpdateInfo
    {
        QString version;
        QString body;
        QString date;
    };

    // backend is null when the program runs outside the desktop shell;
    // isOnline says whether the computer reports a network.
    UpdaterStore(UpdaterBackend *backend, std::function<bool()> isOnline, QObject *parent = nullptr);

    // True when an update is available. A silent check opens no dialog and,
    // without a network, changes nothing.
    QCoro::Task<bool> checkForUpdates(bool silent = false);
    // Downloads, installs and restarts, or ends in Status::Error.
    QCoro::Task<> startUpdate();
    void setModalOpen(bool open);

    Status status() const { return m_status; }
    // "idle", "checking", "available", "not-available", "downloading", "downloaded" or "error".
    static QString statusText(Status status);
    const std::optional<UpdateInfo> &updateInfo() const { return m_updateInfo; }
    bool hasUpdateRef() const { return m_updateRef.has_value(); }
    int downloadProgress() const { return m_downloadProgress; }
    qint64 downloadedBytes() const { return m_downloadedBytes; }
    qint64 totalBytes() const { return m_totalBytes; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool isModalOpen() const { return m_isModalOpen; }
    const std::optional<QDateTime> &lastCheckedAt() const { return m_lastCheckedAt; }

Q_SIGNALS:
    // Any field but the dialog's visibility changed.
    void changed();
    void modalOpenChanged(bool open);

private:
    void onDownloadEvent(const DownloadEvent &event);
    void fail(const QString &message);

    UpdaterBackend *m_backend;
    std::function<bool()> m_isOnline;
    Status m_status = Status::Idle;
    std::optional<UpdateInfo> m_updateInfo;
    std::optional<UpdateHandle> m_updateRef;
    int m_downloadProgress = 0;
    qint64 m_downloadedBytes = 0;
    qint64 m_totalBytes = 0;
    std::optional<QString> m_errorMessage;
    bool m_isModalOpen = false;
    std::optional<QDateTime> m_lastCheckedAt;
};
