// The network module's plugin: see networkmodule.h.
#include "shell/networkmodule.h"
#include "shell/platformnetwork.h"
#include "shell/shellhttpservice.h"
#include "shell/updateservice.h"

#include <QObject>

// Holds no state: the two make functions build a new object on each call and pass its ownership to
// the caller, who sees only the interface type and so needs no link to the network library.
class NetworkModulePlugin final : public QObject, public NetworkModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QuilloryNetworkModule_iid)
    Q_INTERFACES(NetworkModule)

public:
    std::unique_ptr<HttpTransport> makeHttpTransport(const QUrl &apiBaseUrl) override
    {
        return std::make_unique<ShellHttpService>(apiBaseUrl);
    }

    std::unique_ptr<UpdaterBackend> makeUpdaterBackend(const UpdateBackendSettings &settings) override
    {
        return std::make_unique<UpdateService>(settings);
    }

    bool followPlatformNetwork(std::function<void(bool online)> report) override
    {
        // Without the leading :: the name would find this method, which would then call itself
        // without end.
        return ::followPlatformNetwork(std::move(report));
    }
};

#include "networkmoduleplugin.moc"
