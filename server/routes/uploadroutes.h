#pragma once

#include <QString>

class ConnectionPool;
class Router;

namespace httplib {
class Server;
}

// File uploads: POST /upload/single takes one checked file of a school into `folder`, and
// the address it answers with serves the file back, with the type its bytes were found to be.
void registerUploadRoutes(Router &router, httplib::Server &server, ConnectionPool &pool,
                          const QString &folder);
