/*
 * Stands in for the real updater backend, which the network module makes on first use; each
 * operation fetches it through backend() and forwards to it, or answers with the loader's error
 * text.
 */
#include "shell/deferredupdaterbackend.h"

#include "shell/networkmodule.h"
#include "shell/networkmoduleloader.h"

DeferredUpdaterBackend::DeferredUpdaterBackend(NetworkModuleLoader &modules, UpdateBackendSettings settings)
    : m_modules(modules)
    , m_settings(std::move(settings))
{ }

DeferredUpdaterBackend::~DeferredUpdaterBackend() = default;

// The result stays owned here and is null when no backend could be had, in which case the next
// call tries again. The settings are passed without being moved so that they remain for that
// attempt.
UpdaterBackend *DeferredUpdaterBackend::backend()
{
    if (!m_backend) {
        if (NetworkModule *module = m_modules.module())
            m_backend = module->makeUpdaterBackend(m_settings);
    }
    return m_backend.get();
}

QCoro::Task<UpdaterBackend::CheckResult> DeferredUpdaterBackend::check()
{
    UpdaterBackend *real = backend();
    if (!real)
        co_return Failure { m_modules.errorText() };
    auto checking = real->check();
    co_return co_await checking;
}

QCoro::Task<std::optional<QString>> DeferredUpdaterBackend::downloadAndInstall(UpdateHandle handle,
                                                                               EventListener onEvent)
{
    UpdaterBackend *real = backend();
    // Here and in restart() a returned text is the error, so it needs no Failure around it as in
    // check().
    if (!real)
        co_return m_modules.errorText();
    auto installing = real->downloadAndInstall(std::move(handle), std::move(onEvent));
    co_return co_await installing;
}

std::optional<QString> DeferredUpdaterBackend::restart()
{
    UpdaterBackend *real = backend();
    if (!real)
        return m_modules.errorText();
    return real->restart();
}
