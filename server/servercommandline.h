#pragma once

#include "http/apiserver.h"
#include "seed/demoschool.h"

#include <QString>
#include <QStringList>

#include <optional>

// What `quillory-server` was asked to do, read from its arguments.
struct ServerCommandLine
{
    enum class Mode { Serve, SeedDemo, Help };

    Mode mode = Mode::Serve;
    ServerOptions options;
    QString host = QStringLiteral("127.0.0.1");
    int port = 8080;
    QString demoPassword; // empty: the seed makes one up
    DemoVolume demoVolume;

    // Empty with `error` set when the arguments make no sense.
    static std::optional<ServerCommandLine> parse(const QStringList &arguments, QString *error);
    static QString usage();
};
