/*
 * Accepts a request, repeats it to the real server on a fresh connection, and sends the reply back
 * whole or damaged. The reply is collected until the server closes, split into its parts, given a
 * damage drawn at random, rebuilt and sent. A reply that cannot be split goes back as received and
 * is not counted. One seeded generator serves both the choice of damage and the choice of error
 * status, so an added draw shifts all the later ones.
 */
#include "testsupport/mutatingproxy.h"

#include "testsupport/recordedrequest.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// 22, counting None as 0. It rests on FalseCompression staying the last value of the enum.
constexpr int damageKinds = int(ReplyDamage::FalseCompression) + 1;

struct UpstreamReply
{
    // Stays 0 when the status line holds no readable number.
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers; // without the framing ones, which are rewritten
    QByteArray contentType;
    QByteArray body;
};

// What goes back to the client.
struct Outgoing
{
    int status = 200;
    QByteArray contentType;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::optional<qint64> announcedLength; // the body's size unless given
    std::optional<qsizetype> bytesSent; // all of the body unless given
    int delayMs = 0;
};

// Splits a complete raw reply into status, headers and body. Gives nothing when the blank line
// after the head never came or when the body is chunked; forward then passes the bytes on
// unchanged.
std::optional<UpstreamReply> readReply(const QByteArray &raw)
{
    const qsizetype headEnd = raw.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return at the end of each line, which trimmed()
    // removes below. "HTTP/1.1 200 OK" gives 200 as its second word.
    const QList<QByteArray> lines = raw.left(headEnd).split('\n');
    UpstreamReply reply;
    reply.status = lines.value(0).split(' ').value(1).toInt();
    // Without a Content-Length the body is all that follows the blank line, which holds because
    // raw ends where the server closed the connection.
    qint64 length = raw.size() - headEnd - 4;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines.at(i).left(colon).trimmed();
        const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
        const QByteArray lower = name.toLower();
        if (lower == "transfer-encoding")
            return std::nullopt; // chunked replies go back untouched
        if (lower == "content-length")
            length = value.toLongLong();
        else if (lower == "content-type")
            reply.contentType = value;
        else if (lower != "connection")
            reply.headers.emplaceBack(name, value);
    }
    // mid() stops at the end of raw, so a length larger than what arrived gives a shorter body,
    // not an error.
    reply.body = raw.mid(headEnd + 4, length);
    return reply;
}

// Rebuilds the request from its parsed form. Content-Length is passed on as it came and still
// fits, because takeRequest cut the body to that length. Headers come from a hash, so their order
// is not kept.
QByteArray upstreamRequest(const RecordedRequest &request)
{
    QByteArray bytes = request.method + ' ' + request.target + " HTTP/1.1\r\n";
    for (auto header = request.headers.cbegin(); header != request.headers.cend(); ++header) {
        // Plain bodies, so that damage falls on the text the client reads; one request per connection.
        if (header.key() != "connection" && header.key() != "accept-encoding")
            bytes += header.key() + ": " + header.value() + "\r\n";
    }
    return bytes + "Connection: close\r\n\r\n" + request.body;
}

QByteArray hugeList()
{
    QByteArray list = R"({"data":[)";
    // The longest record, with its comma and a five-digit id, takes 16 bytes, so the list grows
    // without being copied again.
    list.reserve(100000 * 16);
    for (int index = 0; index < 100000; ++index)
        list += (index ? ",{\"_id\":\"" : "{\"_id\":\"") + QByteArray::number(index) + "\"}";
    return list + "]}";
}

// Starts from a copy of the reply. Some cases alter that copy; those that assign a new value to
// out also drop the server's headers and set length, bytes sent and delay back to their defaults.
Outgoing damaged(ReplyDamage damage, const UpstreamReply &reply, QRandomGenerator &random)
{
    Outgoing out { reply.status, reply.contentType, reply.headers, reply.body, {}, {}, 0 };
    const QByteArray html = "<!DOCTYPE html><html><body><h1>Service unavailable</h1></body></html>";
    switch (damage) {
    case ReplyDamage::None:
        break;
    case ReplyDamage::TruncatedJson:
        // No length is announced separately, so send states the cut one: a 100-byte body goes out
        // as 50 bytes with Content-Length 50.
        out.body.truncate(out.body.size() / 2);
        break;
    case ReplyDamage::InvalidUtf8:
        // 0xFF and 0xFE never occur in UTF-8, and 0xC3 needs a continuation byte after it, which
        // 0x28 is not.
        out.body.insert(out.body.size() / 2, "\"\xff\xfe\xc3\x28\"");
        break;
    case ReplyDamage::HtmlErrorPage:
        out = { 200, "text/html", {}, html };
        break;
    case ReplyDamage::EmptyOk:
        out = { 200, "application/json", {}, {} };
        break;
    case ReplyDamage::NullBody:
        out = { 200, "application/json", {}, "null" };
        break;
    case ReplyDamage::NumberBody:
        out = { 200, "application/json", {}, "1e308" };
        break;
    case ReplyDamage::TextBody:
        out = { 200, "application/json", {}, "\"ok\"" };
        break;
    case ReplyDamage::HugeList:
        out = { 200, "application/json", {}, hugeList() };
        break;
    case ReplyDamage::DeepNesting:
        out = { 200, "application/json", {}, QByteArray(10000, '[') + QByteArray(10000, ']') };
        break;
    case ReplyDamage::HugeString:
        out = { 200,
                "application/json",
                {},
                R"({"data":{"session":")" + QByteArray(20 * 1024 * 1024, 'x') + "\"}}" };
        break;
    case ReplyDamage::MissingKeys:
        out = { 200, "application/json", {}, R"({"data":{}})" };
        break;
    case ReplyDamage::WrongTypes:
        out = { 200,
                "application/json",
                {},
                R"({"data":{"token":7,"staffMember":[],"sessions":"none","terms":{},"sections":null,)"
                R"("session":[],"passwordUpdateRequired":"2026-01-05","noOfCa":1e308}})" };
        break;
    case ReplyDamage::DuplicateKeys:
        // {"data":[1]} becomes {"data":null,"message":"first","data":[1]}, so the result depends
        // on which "data" the parser keeps. A body that is not an object passes unchanged but
        // still counts as this damage.
        if (out.body.startsWith('{'))
            out.body = R"({"data":null,"message":"first",)" + out.body.mid(1);
        break;
    case ReplyDamage::NoContent:
        out = { 204, {}, {}, {} };
        break;
    case ReplyDamage::ServerError: {
        static const int statuses[] = { 500, 502, 503 };
        out = { statuses[random.bounded(3)], "text/html", {}, html };
        break;
    }
    case ReplyDamage::TooManyRequests:
        out = { 429, "application/json", { { "Retry-After", "1" } }, R"({"message":"Too many requests"})" };
        break;
    case ReplyDamage::Slow:
        out.delayMs = 1500;
        break;
    case ReplyDamage::ClosedMidBody:
        // The length announced stays that of the whole body: of 100 bytes announced, 50 are sent
        // before the connection closes.
        out.bytesSent = out.body.size() / 2;
        break;
    case ReplyDamage::LongerLengthAnnounced:
        // The client is left waiting for 64 bytes that never come, until the connection closes.
        out.announcedLength = out.body.size() + 64;
        break;
    case ReplyDamage::ShorterLengthAnnounced:
        // The whole body is still sent: with 100 bytes, the head says 50 and the other 50 follow
        // as surplus.
        out.announcedLength = out.body.size() / 2;
        break;
    case ReplyDamage::FalseCompression:
        out.headers.emplaceBack("Content-Encoding", "gzip");
        break;
    }
    return out;
}

// Writes the head from out's own fields, with exactly one Content-Length and one Connection
// header; this is why readReply keeps the server's framing headers out of the list.
void send(QTcpSocket *client, const Outgoing &out)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(out.status) + " Proxied\r\nConnection: close\r\n";
    head += "Content-Length: " + QByteArray::number(out.announcedLength.value_or(out.body.size())) + "\r\n";
    if (!out.contentType.isEmpty())
        head += "Content-Type: " + out.contentType + "\r\n";
    for (const auto &[name, value] : out.headers)
        head += name + ": " + value + "\r\n";
    client->write(head + "\r\n" + out.body.left(out.bytesSent.value_or(out.body.size())));
    // Closes only after the bytes written above have gone out.
    client->disconnectFromHost();
}

} // namespace

MutatingProxy::MutatingProxy(quint32 seed, QObject *parent)
    : QObject(parent)
    , m_random(seed)
{
    connect(&m_server, &QTcpServer::newConnection, this, &MutatingProxy::onNewConnection);
}

bool MutatingProxy::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl MutatingProxy::apiBaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_server.serverPort()));
}

// The names are looked up by enum value, so they must stay in the order of ReplyDamage, one for
// each value.
QString MutatingProxy::nameOf(ReplyDamage damage)
{
    static const char *const names[damageKinds] = {
        "none",
        "truncated JSON",
        "invalid UTF-8",
        "HTML error page with 200",
        "empty 200",
        "null",
        "a number",
        "a text",
        "100,000-item list",
        "10,000-deep nesting",
        "20 MB text",
        "missing keys",
        "wrong types",
        "duplicate keys",
        "204",
        "5xx",
        "429",
        "slow reply",
        "closed mid-body",
        "longer length announced",
        "shorter length announced",
        "false compression",
    };
    return QString::fromLatin1(names[int(damage)]);
}

ReplyDamage MutatingProxy::drawDamage()
{
    // generateDouble gives a value from 0 up to but not including 1, so a rate of 0 lets every
    // reply through and a rate of 1 damages every one.
    if (m_random.generateDouble() >= m_damageRate)
        return ReplyDamage::None;
    // bounded(21) gives 0 to 20, and adding 1 makes it 1 to 21, which leaves out None.
    return ReplyDamage(1 + m_random.bounded(damageKinds - 1));
}

void MutatingProxy::onNewConnection()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        client->setParent(this);
        // A request may arrive in several pieces; the buffer lives as long as the connection's
        // lambda and collects them until takeRequest finds a complete one.
        auto buffer = std::make_shared<QByteArray>();
        connect(client, &QTcpSocket::readyRead, this, [this, client, buffer] {
            *buffer += client->readAll();
            RecordedRequest request;
            if (takeRequest(*buffer, request))
                forward(client, request);
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

// Sends one request to the server and answers the client once the server has closed its side. The
// upstream socket belongs to the client socket and goes with it.
void MutatingProxy::forward(QTcpSocket *client, const RecordedRequest &request)
{
    auto *upstream = new QTcpSocket(client);
    auto received = std::make_shared<QByteArray>();
    QPointer<QTcpSocket> clientSide(client);
    const QByteArray bytes = upstreamRequest(request);
    connect(upstream, &QTcpSocket::connected, upstream, [upstream, bytes] { upstream->write(bytes); });
    connect(upstream, &QTcpSocket::readyRead, upstream,
            [upstream, received] { *received += upstream->readAll(); });
    connect(upstream, &QTcpSocket::errorOccurred, client, [clientSide](QAbstractSocket::SocketError error) {
        // A server that closes after its reply is how every exchange ends; anything else leaves no reply.
        if (error != QAbstractSocket::RemoteHostClosedError && clientSide)
            clientSide->abort();
    });
    // The request asked for Connection: close, so the end of the connection marks the end of the
    // reply, and parsing waits for it.
    connect(upstream, &QTcpSocket::disconnected, client, [this, upstream, received, clientSide] {
        *received += upstream->readAll();
        if (!clientSide)
            return;
        const std::optional<UpstreamReply> reply = readReply(*received);
        if (!reply) {
            clientSide->write(*received);
            clientSide->disconnectFromHost();
            return;
        }
        // Drawn when a reply is complete, so draws follow the order in which replies finish, not
        // the order of the requests.
        const ReplyDamage damage = drawDamage();
        ++m_counts[damage];
        const Outgoing out = damaged(damage, *reply, m_random);
        // A delay of 0 also goes through the timer. The client may leave during the wait, and the
        // reply is then dropped.
        QTimer::singleShot(out.delayMs, clientSide, [clientSide, out] {
            if (clientSide)
                send(clientSide, out);
        });
    });
    upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
}
