#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <string>
#include <utility>

namespace httplib {
class Client;
}

// A reply as a test reads it: the status and the body parsed as a JSON record.
struct ServerReply
{
    int status = 0; // 0 when no reply came
    QJsonObject body;
    QByteArray raw;
    QHash<QByteArray, QByteArray> headers; // names in lower case

    QString message() const { return body.value(QStringLiteral("message")).toString(); }
    // The value at a dotted path such as "data.summary.totalStudents" (array steps by index).
    QJsonValue at(const QString &path) const;
};

// A plain HTTP client for one server, with an optional bearer token; one per thread.
class ApiCaller final
{
public:
    explicit ApiCaller(int port);
    ~ApiCaller();

    ServerReply get(const QString &path, const QString &token = {}) const;
    // A GET with more request headers.
    ServerReply getWith(const QString &path, const QString &token,
                        const QList<std::pair<QByteArray, QByteArray>> &headers) const;
    ServerReply post(const QString &path, const QByteArray &body, const QString &token = {}) const;
    ServerReply put(const QString &path, const QByteArray &body, const QString &token = {}) const;
    ServerReply patch(const QString &path, const QByteArray &body, const QString &token = {}) const;
    ServerReply remove(const QString &path, const QString &token = {}) const;
    // A multipart form with one file part named "file", as a browser or the client uploads it.
    ServerReply upload(const QString &path, const QByteArray &content, const QString &fileName,
                       const QString &declaredType, const QString &token) const;
    // A POST as a reverse proxy on this machine passes it on for the client at `forwardedFor`.
    ServerReply postFrom(const QString &forwardedFor, const QString &path, const QByteArray &body) const;
    // A sign-in sent that way.
    ServerReply signInFrom(const QString &forwardedFor, const QByteArray &body) const;
    // Any method, with the Idempotency-Key header when `idempotencyKey` is not null (an
    // empty key is sent as an empty header).
    ServerReply send(const std::string &method, const QString &path, const QByteArray &body,
                     const QString &token, const QString &idempotencyKey = {}) const;

    // Paths are relative to /api/v1 unless they start with "//" (taken from the origin).
    static QString fullPath(const QString &path);

private:
    std::unique_ptr<httplib::Client> m_client;
};

// Follows a dotted path through records and lists.
QJsonValue valueAt(const QJsonValue &root, const QString &path);
