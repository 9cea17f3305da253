#pragma once

#include "core/httptransport.h"
#include "core/updaterbackend.h"
#include "shell/updatebackendsettings.h"

#include <QtPlugin>

#include <functional>
#include <memory>

// Everything of the program that needs Qt's network library, behind one plugin
// (quillory-network, next to the executable) that is loaded on first use: the
// network library and what it pulls in (Kerberos, proxy discovery, libsodium
// for update signatures) are then not loaded on the way to the first frame.
// The objects it makes live in the program; the plugin is never unloaded.
class NetworkModule
{
public:
    virtual ~NetworkModule() = default;

    // The shell's HTTP service for the School API server at apiBaseUrl.
    virtual std::unique_ptr<HttpTransport> makeHttpTransport(const QUrl &apiBaseUrl) = 0;
    // The update service.
    virtual std::unique_ptr<UpdaterBackend> makeUpdaterBackend(const UpdateBackendSettings &settings) = 0;
    // Follows the platform's network reports, as NetworkStatus::PlatformFollower.
    virtual bool followPlatformNetwork(std::function<void(bool online)> report) = 0;
};

#define QuilloryNetworkModule_iid "org.quillory.NetworkModule/1"
Q_DECLARE_INTERFACE(NetworkModule, QuilloryNetworkModule_iid)
