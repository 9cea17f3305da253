#pragma once

#include <QHash>
#include <QObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;
struct RecordedRequest;

// What a broken or hostile server, or what stands between it and the client, can do to a reply.
enum class ReplyDamage {
    None,
    TruncatedJson, // the body cut short, with a length that matches the cut
    InvalidUtf8,
    HtmlErrorPage, // an HTML page with 200
    EmptyOk, // 200 with no body
    NullBody,
    NumberBody,
    TextBody, // a JSON string where a list or record belongs
    HugeList, // 100,000 records
    DeepNesting, // 10,000 lists, one inside the other
    HugeString, // a 20 MB text
    MissingKeys, // a record without the keys the client reads
    WrongTypes, // the keys the client reads, holding values of the wrong type
    DuplicateKeys,
    NoContent, // 204
    ServerError, // 500, 502 or 503 with an HTML page
    TooManyRequests, // 429
    Slow, // the reply as it came, 1.5 s late
    ClosedMidBody, // the whole length announced, half the body sent, the connection closed
    LongerLengthAnnounced,
    ShorterLengthAnnounced, // the client reads a part of the body as if it were all
    FalseCompression, // claims gzip, sends plain text
};

// Stands between the client and a real server on 127.0.0.1 and damages a share of
// the server's replies on their way back, each in one way drawn from a seeded
// generator, so that a failing run can be repeated exactly. Every request reaches
// the server as it came (one connection per request), so the server acts on it
// whatever becomes of its reply.
class MutatingProxy final : public QObject
{
    Q_OBJECT

public:
    explicit MutatingProxy(quint32 seed, QObject *parent = nullptr);

    bool listen();
    QUrl apiBaseUrl() const;
    void setUpstreamPort(quint16 port) { m_upstreamPort = port; }
    // The share of replies damaged, from 0 (all pass as they came) to 1.
    void setDamageRate(double rate) { m_damageRate = rate; }

    // How many replies came to each damage, ReplyDamage::None counting those let through.
    const QHash<ReplyDamage, int> &damageCounts() const { return m_counts; }
    static QString nameOf(ReplyDamage damage);

private:
    void onNewConnection();
    void forward(QTcpSocket *client, const RecordedRequest &request);
    ReplyDamage drawDamage();

    QTcpServer m_server;
    quint16 m_upstreamPort = 0;
    double m_damageRate = 0;
    QRandomGenerator m_random;
    QHash<ReplyDamage, int> m_counts;
};
