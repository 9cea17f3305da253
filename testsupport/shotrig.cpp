/*
 * Carries a picture program from its command line to saved images. The constructor reads the
 * folder, start() brings up the server and settles the address the clients use, and signIn()
 * builds each client on that address, so it works only after start() has returned 0. A picture
 * that cannot be saved is reported on stderr and the program goes on.
 */
#include "testsupport/shotrig.h"

#include "kit/theme.h"
#include "testsupport/waitfor.h"

#include <QPixmap>

ShotRig::ShotRig(int &argc, char **argv)
    : m_application(argc, argv)
{
    Theme::apply(m_application);
    // What is left once the application has taken its own options.
    if (argc >= 2)
        m_folder = QDir(QString::fromLocal8Bit(argv[1]));
    // Kept apart because a default QDir is the current folder, so m_folder alone cannot show that
    // none was named.
    m_folderNamed = argc >= 2;
}

int ShotRig::start(const char *usage, Route route)
{
    if (!m_folderNamed) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (!m_server.start()) {
        std::fputs(qPrintable(m_server.log()), stderr);
        return 1;
    }
    m_address = QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_server.port()));
    if (route == Route::ThroughProxy) {
        if (!m_proxy.listen()) {
            std::fputs("the proxy could not listen\n", stderr);
            return 1;
        }
        m_proxy.setUpstreamPort(quint16(m_server.port()));
        m_address = m_proxy.apiBaseUrl();
    }
    return 0;
}

CoreStores *ShotRig::signIn(const QString &role)
{
    // Numbered folders keep the files of two clients of one role apart: client0, then client1.
    auto client = std::make_unique<CoreStores>(
        m_address, m_clientFolders.filePath(QStringLiteral("client%1").arg(m_clients.size())));
    QuilloryTest::waitFor(client->cache.hydrate());
    auto signingIn = client->auth.login(m_server.emailFor(role), DemoServer::testPassword());
    if (!QuilloryTest::waitFor(std::move(signingIn)).ok()) {
        std::fputs(qPrintable(QStringLiteral("could not sign in as the %1\n").arg(role)), stderr);
        return nullptr;
    }
    m_clients.push_back(std::move(client));
    return m_clients.back().get();
}

void ShotRig::save(QWidget &widget, const QString &name) const
{
    QApplication::processEvents();
    save(widget.grab(), name);
}

void ShotRig::save(const QPixmap &picture, const QString &name) const
{
    if (!picture.save(path(name)))
        std::fputs(qPrintable(QStringLiteral("could not save %1\n").arg(path(name))), stderr);
}
