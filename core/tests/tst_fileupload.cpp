// Uploads from this computer to the reference server: the address it issues, files the
// server refuses for what they really are, and files too large to send at all; and pictures
// fetched back, from the server's own origin only.
#include "core/fileupload.h"
#include "core/picturedownload.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

// The tests share one server and one signed-in client, set up once. Only the offline test builds a
// client of its own.
class TestFileUpload final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void sendsAndGetsTheIssuedAddress();
    void refusals_data();
    void refusals();
    void offlineSaysSo();
    void picturesOnlyFromTheApisOrigin_data();
    void picturesOnlyFromTheApisOrigin();
    void pictureComesBackAsSentAndIsNotCached();

private:
    QString write(const QString &name, const QByteArray &content);
    Result<QString, QString> send(const QString &path);

    DemoServer m_server;
    QTemporaryDir m_files;
    QTemporaryDir m_clientFolder;
    // Held by pointer because it needs the server's port, known only after start, and has to be
    // released before the server stops.
    std::unique_ptr<CoreStores> m_client;
};

void TestFileUpload::initTestCase()
{
    // Comes first: the client's address is built from the port of the running server.
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_client = std::make_unique<CoreStores>(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(m_server.port())),
                                            m_clientFolder.path());
    QuilloryTest::waitFor(m_client->cache.hydrate());
    const auto signedIn = QuilloryTest::waitFor(
        m_client->auth.login(m_server.emailFor(u"principal"_s), DemoServer::testPassword()));
    // The session state is what counts here, so the reply of the login itself is not examined. The
    // uploads below depend on this session.
    QVERIFY(m_client->auth.isAuthenticated());
    Q_UNUSED(signedIn);
}

void TestFileUpload::cleanupTestCase()
{
    // The client goes first, so it is not left holding connections to a server that has ended.
    m_client.reset();
    m_server.terminate();
}

QString TestFileUpload::write(const QString &name, const QByteArray &content)
{
    QFile file(m_files.filePath(name));
    // A short write counts as a failure too. The empty path returned then makes the upload fail,
    // so the calling test does not go on with half a file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return file.fileName();
}

Result<QString, QString> TestFileUpload::send(const QString &path)
{
    auto sending = FileUpload::send(m_client->api, path, u"Could not publish announcement."_s);
    return QuilloryTest::waitFor(std::move(sending));
}

void TestFileUpload::sendsAndGetsTheIssuedAddress()
{
    // 1009 bytes that start with the PDF signature; the rest is filler. The file name contains a
    // space, so the upload has to cope with that as well.
    const QByteArray pdf = QByteArray("%PDF-1.5\n") + QByteArray(1000, 'x');
    const Result<QString, QString> sent = send(write(u"Term calendar.pdf"_s, pdf));
    QVERIFY2(sent.ok(), sent.ok() ? "" : qPrintable(sent.error()));
    const QUrl address(sent.value());
    // The issued address must be absolute and lead back to the very server that took the file.
    QCOMPARE(address.host(), u"127.0.0.1"_s);
    QCOMPARE(address.port(), m_server.port());

    // The address serves the file itself, with the type its bytes show.
    const ServerReply served = m_server.api().get(u"/"_s + address.path());
    QCOMPARE(served.status, 200);
    QCOMPARE(served.raw, pdf);
    QCOMPARE(served.headers.value("content-type"), QByteArray("application/pdf"));
}

void TestFileUpload::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // The name ends in .png but the content starts with an HTML tag, so a check of the extension
    // alone would let it through.
    QTest::newRow("a page that says it is a picture")
        << u"photo.png"_s << QByteArray("<html><script>alert(1)</script></html>")
        << u"Only PNG, JPEG and GIF pictures and PDF documents can be uploaded."_s;
    // A true PNG signature followed by 6 MB of filler, 6,291,464 bytes in all. The kind is
    // acceptable, which leaves the size as the only reason to refuse it.
    QTest::newRow("6 MB") << u"big.png"_s
                          << QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(6 * 1024 * 1024, 'x')
                          << u"The file is larger than 5 MB. Choose a smaller file."_s;
    // The empty name tells refusals() to write nothing and to use a path where no file exists.
    QTest::newRow("missing file") << QString() << QByteArray() << u"Could not read \"gone.pdf\"."_s;
}

void TestFileUpload::refusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    const QString path = name.isEmpty() ? m_files.filePath(u"gone.pdf"_s) : write(name, content);
    const Result<QString, QString> sent = send(path);
    QVERIFY(!sent.ok());
    // The client's own words for a file too large show it was never sent.
    QCOMPARE(sent.error(), message);
}

void TestFileUpload::offlineSaysSo()
{
    // Connecting to a closed port fails at once, which stands in for having no network. The
    // separate subfolder keeps these stores apart from those of the signed-in client.
    CoreStores offline(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(ScriptedHttpServer::closedPort())),
                       m_clientFolder.filePath(u"offline"_s));
    // The content has a GIF signature and is tiny, so neither kind nor size can be the reason for
    // the failure, only the connection.
    auto sending
        = FileUpload::send(offline.api, write(u"logo.png"_s, QByteArray("GIF89a") + QByteArray(10, 'g')),
                           u"Could not publish announcement."_s);
    const Result<QString, QString> sent = QuilloryTest::waitFor(std::move(sending));
    QVERIFY(!sent.ok());
    QCOMPARE(sent.error(), u"You appear to be offline. This needs an internet connection."_s);
}

void TestFileUpload::picturesOnlyFromTheApisOrigin_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("apiBase");
    QTest::addColumn<bool>("allowed");
    // Neither base address for the school names a port, so it means 443, the default for https.
    const QString school = u"https://api.school.ng/api/v1"_s;
    const QString loopback = u"http://127.0.0.1:8080/api/v1"_s;
    QTest::newRow("the server's file") << u"https://api.school.ng/public/uploads/a.png"_s << school << true;
    // Host names do not depend on case, so this is the same origin as the row above.
    QTest::newRow("host in capitals") << u"https://API.school.ng/public/uploads/a.png"_s << school << true;
    QTest::newRow("plain http beside https")
        << u"http://api.school.ng/public/uploads/a.png"_s << school << false;
    // From here to the empty address, rows vary one thing at a time or leave out the origin
    // altogether. Port 8443 differs from the implied 443, and a user name in the address is
    // refused even though scheme, host and port all match.
    QTest::newRow("another host") << u"https://images.example.com/a.png"_s << school << false;
    QTest::newRow("another port") << u"https://api.school.ng:8443/a.png"_s << school << false;
    QTest::newRow("credentials") << u"https://x:y@api.school.ng/a.png"_s << school << false;
    QTest::newRow("a file") << u"file:///C:/a.png"_s << school << false;
    // A relative address is refused and not completed from the API's base, so callers have to pass
    // the full address.
    QTest::newRow("relative") << u"/public/uploads/a.png"_s << school << false;
    QTest::newRow("empty") << QString() << school << false;
    // Plain http is allowed when the API itself uses it: the rule is an equal origin, not https.
    // The next row differs only in its port, 9090 against 8080.
    QTest::newRow("the local test server")
        << u"http://127.0.0.1:8080/public/uploads/a.png"_s << loopback << true;
    QTest::newRow("another local port")
        << u"http://127.0.0.1:9090/public/uploads/a.png"_s << loopback << false;
}

void TestFileUpload::picturesOnlyFromTheApisOrigin()
{
    QFETCH(QString, address);
    QFETCH(QString, apiBase);
    QFETCH(bool, allowed);
    // Only the decision is tested here; no picture is requested, so the made-up hosts are never
    // contacted.
    QCOMPARE(PictureDownload::mayLoad(address, QUrl(apiBase)), allowed);
}

void TestFileUpload::pictureComesBackAsSentAndIsNotCached()
{
    // A 1×1 PNG: binary bytes that no text decoding may touch.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    const Result<QString, QString> sent = send(write(u"crest.png"_s, png));
    QVERIFY2(sent.ok(), sent.ok() ? "" : qPrintable(sent.error()));

    // The address goes back exactly as the upload returned it, so this also shows that issued
    // addresses pass the origin rule.
    const Result<QByteArray, QString> fetched
        = QuilloryTest::waitFor(PictureDownload::fetch(m_client->api, sent.value()));
    QVERIFY2(fetched.ok(), fetched.ok() ? "" : qPrintable(fetched.error()));
    QCOMPARE(fetched.value(), png);
    // Asked straight after a successful fetch of the same address, so an empty answer means that
    // the fetch stored nothing.
    QVERIFY2(!m_client->api.cachedReply(sent.value(), {}), "the offline cache holds records, not pictures");

    const Result<QByteArray, QString> elsewhere
        = QuilloryTest::waitFor(PictureDownload::fetch(m_client->api, u"https://images.example.com/a.png"_s));
    // Fetching has to fail for another host as well, not just the separate check by mayLoad().
    QVERIFY(!elsewhere.ok());
}

QTEST_GUILESS_MAIN(TestFileUpload)
#include "tst_fileupload.moc"
