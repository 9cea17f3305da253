#pragma once

#include <QString>

#include <memory>

class NetworkModule;
class QPluginLoader;

// Loads the network module (see networkmodule.h) from the program's folder the first
// time it is asked for, and keeps it loaded for the rest of the run.
class NetworkModuleLoader final
{
public:
    // folder holds the plugin: the program's own folder unless a test says otherwise.
    explicit NetworkModuleLoader(QString folder = {});
    ~NetworkModuleLoader();
    NetworkModuleLoader(const NetworkModuleLoader &) = delete;
    NetworkModuleLoader &operator=(const NetworkModuleLoader &) = delete;

    // Null when the module cannot be loaded; errorText() then says why.
    NetworkModule *module();
    const QString &errorText() const { return m_errorText; }

private:
    QString m_folder;
    std::unique_ptr<QPluginLoader> m_loader;
    NetworkModule *m_module = nullptr;
    QString m_errorText;
};
