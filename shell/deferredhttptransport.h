#pragma once

#include "core/httptransport.h"

#include <memory>

class NetworkModuleLoader;

// The School API transport the program hands to its stores: the network module,
// and the shell's HTTP service in it, are loaded when the first request is sent.
class DeferredHttpTransport final : public HttpTransport
{
public:
    DeferredHttpTransport(NetworkModuleLoader &modules, QUrl apiBaseUrl);
    ~DeferredHttpTransport() override;

    QCoro::Task<TransportResult> send(TransportRequest request) override;

private:
    NetworkModuleLoader &m_modules;
    QUrl m_apiBaseUrl;
    std::unique_ptr<HttpTransport> m_transport;
};
