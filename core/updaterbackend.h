#pragma once

#include "core/result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// What the update service found: a release newer than the running program.
struct UpdateHandle
{
    bool available = true;
    QString version;
    QString currentVersion;
    QString date; // the manifest's pub_date, empty when it has none
    QString body; // the release notes, empty when there are none
    QJsonObject manifest;
};

// The update service's report while it downloads and installs a release.
struct DownloadEvent
{
    enum class Kind { Started, Progress, Finished };
    Kind kind = Kind::Progress;
    std::optional<qint64> contentLength; // with Started, when the size is announced
    std::optional<qint64> chunkLength; // with Progress
};

// The native half of the updater, which the shell implements: the stores speak
// to it without knowing how releases are fetched, checked or installed.
class UpdaterBackend
{
public:
    using CheckResult = Result<std::optional<UpdateHandle>, QString>;
    using EventListener = std::function<void(const DownloadEvent &)>;

    virtual ~UpdaterBackend() = default;

    // A handle when a newer release is offered, none when not, or the failure's text.
    virtual QCoro::Task<CheckResult> check() = 0;
    // Downloads, verifies and installs the release; none on success, else why it failed.
    virtual QCoro::Task<std::optional<QString>> downloadAndInstall(UpdateHandle handle, EventListener onEvent)
        = 0;
    // Starts the installed program again; none on success, else why it could not.
    virtual std::optional<QString> restart() = 0;
};
