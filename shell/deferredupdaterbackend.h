#pragma once

#include "core/updaterbackend.h"
#include "shell/updatebackendsettings.h"

#include <memory>

class NetworkModuleLoader;

// The update service as the updater store sees it: the network module, and the
// update service in it, are loaded when the updater first asks for anything.
class DeferredUpdaterBackend final : public UpdaterBackend
{
public:
    DeferredUpdaterBackend(NetworkModuleLoader &modules, UpdateBackendSettings settings);
    ~DeferredUpdaterBackend() override;

    QCoro::Task<CheckResult> check() override;
    QCoro::Task<std::optional<QString>> downloadAndInstall(UpdateHandle handle,
                                                           EventListener onEvent) override;
    std::optional<QString> restart() override;

private:
    UpdaterBackend *backend();

    NetworkModuleLoader &m_modules;
    UpdateBackendSettings m_settings;
    std::unique_ptr<UpdaterBackend> m_backend;
};
