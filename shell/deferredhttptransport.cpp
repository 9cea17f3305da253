/*
 * Obtains the real transport from the network module on the first send() and forwards that request
 * and later ones to it.
 */
#include "shell/deferredhttptransport.h"

#include "shell/networkmodule.h"
#include "shell/networkmoduleloader.h"

using namespace Qt::StringLiterals;

DeferredHttpTransport::DeferredHttpTransport(NetworkModuleLoader &modules, QUrl apiBaseUrl)
    : m_modules(modules)
    , m_apiBaseUrl(std::move(apiBaseUrl))
{ }

DeferredHttpTransport::~DeferredHttpTransport() = default;

QCoro::Task<TransportResult> DeferredHttpTransport::send(TransportRequest request)
{
    if (!m_transport) {
        if (NetworkModule *module = m_modules.module())
            m_transport = module->makeHttpTransport(m_apiBaseUrl);
    }
    // The pointer stays null after a failed attempt, so this request gets the error text and the
    // next one tries again.
    if (!m_transport)
        co_return Failure { TransportError { m_modules.errorText() } };
    auto sending = m_transport->send(std::move(request));
    co_return co_await sending;
}
