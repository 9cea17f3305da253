/*
 * Loads the plugin on the first call of module() and hands out the same pointer afterwards. The
 * loader keeps ownership; callers only borrow it.
 */
#include "shell/networkmoduleloader.h"

#include "shell/networkmodule.h"
#include "shell/shelllogging.h"

#include <QCoreApplication>
#include <QPluginLoader>

NetworkModuleLoader::NetworkModuleLoader(QString folder)
    : m_folder(std::move(folder))
{ }

// The plugin stays loaded: the objects it made may outlive this loader.
NetworkModuleLoader::~NetworkModuleLoader() = default;

NetworkModule *NetworkModuleLoader::module()
{
    // A failure is remembered too: once there is an error text, later calls return null without
    // another attempt or warning.
    if (m_module || !m_errorText.isEmpty())
        return m_module;
    const QString folder = m_folder.isEmpty() ? QCoreApplication::applicationDirPath() : m_folder;
    // The name has no suffix; QPluginLoader tries the platform's own.
    m_loader = std::make_unique<QPluginLoader>(folder + QStringLiteral("/quillory-network"));
    m_module = qobject_cast<NetworkModule *>(m_loader->instance());
    if (!m_module) {
        m_errorText = QStringLiteral("The network module could not be loaded: ") + m_loader->errorString();
        qCWarning(lcShell).noquote() << m_errorText;
    }
    return m_module;
}
