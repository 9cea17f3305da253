#pragma once

#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

// What the programs that picture the screens for docs/screenshots/ share: the application in the kit's
// theme, the folder named by the first argument, a freshly seeded reference server, and clients signed
// in to it as its demo accounts. A program builds its screens on those clients and saves them:
//     ShotRig rig(argc, argv);
//     if (const int failed = rig.start("usage: noticeshots <folder>\n"))
//         return failed;
//     CoreStores *client = rig.signIn(u"director"_s);
//     ... NoticesPage page(client->api, ...); ShotRig::settle(page, 300); rig.save(page, u"notices.png"_s);
class ShotRig final
{
public:
    // ThroughProxy: the clients reach the server through rig.proxy(), so it can go away and come back
    // on another port while they keep its address.
    enum class Route { Direct, ThroughProxy };

    ShotRig(int &argc, char **argv);

    // 0 once the folder is named and the server is up; else what main returns (2: no folder named,
    // 1: the server did not start), the reason on stderr.
    int start(const char *usage, Route route = Route::Direct);
    // A client signed in as the demo account of role, with its files in a folder of its own; null (and a
    // line on stderr) when the sign-in failed.
    CoreStores *signIn(const QString &role);

    DemoServer &server() { return m_server; }
    ForwardingProxy &proxy() { return m_proxy; }
    // Where a file named so goes: in the folder of the pictures.
    QString path(const QString &name) const { return m_folder.filePath(name); }
    // The widget as it is drawn once the events waiting have run, saved as name.
    void save(QWidget &widget, const QString &name) const;
    void save(const QPixmap &picture, const QString &name) const;

    // Waits until the screen has read its lists (a line on stderr when that takes over 15 s), then
    // thenMs more, for what follows them (a page fading in, a table filling).
    template<typename Screen> static void settle(const Screen &screen, int thenMs)
    {
        if (!QTest::qWaitFor([&screen] { return screen.loadsRunning() == 0; }, 15000))
            std::fputs("a screen did not read its lists in time\n", stderr);
        QTest::qWait(thenMs);
    }

private:
    QApplication m_application;
    QDir m_folder;
    bool m_folderNamed = false;
    DemoServer m_server;
    ForwardingProxy m_proxy;
    QUrl m_address;
    QTemporaryDir m_clientFolders;
    std::vector<std::unique_ptr<CoreStores>> m_clients;
};
