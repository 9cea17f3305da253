#include "seed/demoseeder.h"
#include "servercommandline.h"
#include "storage/storageerror.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

namespace {

int seedDemo(const ServerCommandLine &command)
{
    const QString password
        = command.demoPassword.isEmpty() ? DemoSeeder::generatePassword() : command.demoPassword;
    if (const std::optional<QString> refusal
        = DemoSeeder::seedDirectory(command.options.dataDir, password, command.demoVolume)) {
        std::cerr << refusal->toStdString() << std::endl;
        return 1;
    }
    std::cout << "Seeded a demo school in " << command.options.dataDir.toStdString()
              << "; its accounts are listed in "
              << DemoSeeder::accountsFilePath(command.options.dataDir).toStdString() << "." << std::endl;
    // Printed only when the seed made the password up: the one place it is ever shown.
    if (command.demoPassword.isEmpty())
        std::cout << "Demo password: " << password.toStdString() << std::endl;
    return 0;
}

int serve(const ServerCommandLine &command)
{
    // SIGINT and SIGTERM are taken by one waiting thread, never by a handler in the
    // middle of a request; the mask is set before any other thread exists so all inherit it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ApiServer server(command.options);
    const int port = server.bind(command.host, command.port);
    if (port < 0) {
        std::cerr << "Cannot listen on " << command.host.toStdString() << ":" << command.port << std::endl;
        return 1;
    }
    std::cout << "Listening on http://" << command.host.toStdString() << ":" << port << std::endl;

    std::atomic<bool> finished = false;
    std::thread stopper([&server, &stopSignals, &finished] {
        int received = 0;
        sigwait(&stopSignals, &received);
        // A signal that comes before listen() is under way would find nothing to stop and
        // be lost, so the stop waits for listening to begin (or to have ended on its own).
        while (!finished) {
            if (server.isRunning()) {
                server.stop();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const bool listened = server.listen();
    finished = true;
    // When listening ended on its own, wake the stopper so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return listened ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The data directory holds password hashes and the signing key: whatever the server
    // creates there is for its own user only.
    umask(077);
    QCoreApplication application(argc, argv);
    QString error;
    const std::optional<ServerCommandLine> command
        = ServerCommandLine::parse(application.arguments(), &error);
    if (!command) {
        std::cerr << error.toStdString() << "\n\n" << ServerCommandLine::usage().toStdString();
        return 2;
    }
    try {
        switch (command->mode) {
        case ServerCommandLine::Mode::Help:
            std::cout << ServerCommandLine::usage().toStdString();
            return 0;
        case ServerCommandLine::Mode::SeedDemo:
            return seedDemo(*command);
        case ServerCommandLine::Mode::Serve:
            return serve(*command);
        }
    } catch (const std::exception &failure) {
        std::cerr << "quillory-server: " << failure.what() << std::endl;
        return 1;
    }
    return 0;
}
