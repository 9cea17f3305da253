// Uploads: only real pictures and PDF documents up to 5 MB are kept, under a name of the
// server's choosing, and served back with the type their bytes showed.
#include "demoserver.h"

#include <QTest>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// The eight signature bytes of a PNG and 64 filler bytes, 72 in all. Nothing after the signature
// is picture data, so the cases built on it hold only while the server judges a file by its
// leading bytes.
QByteArray png()
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'p');
}

} // namespace

class ServerUploadsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void realTypesAreKeptAndServedAsChecked_data();
    void realTypesAreKeptAndServedAsChecked();
    void refusedFiles_data();
    void refusedFiles();
    void uploadsNeedASignedInUser();
    void unknownNamesAreNotServed();

private:
    DemoServer m_server;
    QString m_director;
};

void ServerUploadsTest::initTestCase()
{
    // A failure here keeps Qt Test from running the test functions, so none of them meets a server
    // that did not start.
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_director = m_server.tokenFor(u"director"_s);
}

void ServerUploadsTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

void ServerUploadsTest::realTypesAreKeptAndServedAsChecked_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("declaredType");
    QTest::addColumn<QByteArray>("servedType");

    QTest::newRow("png") << png() << u"image/png"_s << QByteArray("image/png");
    // The bytes open like a JPEG while the sender says PNG: the served type has to follow the
    // bytes.
    QTest::newRow("jpeg named as png") << QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(40, 'j')
                                       << u"image/png"_s << QByteArray("image/jpeg");
    QTest::newRow("gif") << QByteArray("GIF89a") + QByteArray(20, 'g') << u"image/gif"_s
                         << QByteArray("image/gif");
    QTest::newRow("pdf declared as html")
        << QByteArray("%PDF-1.7\n") + QByteArray(100, 'd') << u"text/html"_s << QByteArray("application/pdf");
    // The filler is 5,242,880 - 72 = 5,242,808 bytes, so the file ends exactly on the limit, which
    // is still accepted.
    QTest::newRow("exactly 5 MB") << png() + QByteArray(5 * 1024 * 1024 - png().size(), 'x') << u"image/png"_s
                                  << QByteArray("image/png");
}

void ServerUploadsTest::realTypesAreKeptAndServedAsChecked()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, declaredType);
    QFETCH(QByteArray, servedType);

    // The sent name climbs out of its folder and ends in .html; neither may show in the address or
    // in the served type.
    const ServerReply reply = m_server.api().upload(u"/upload/single"_s, content, u"../../etc/notice.html"_s,
                                                    declaredType, m_director);
    QCOMPARE(reply.status, 201);
    const QString address = reply.body.value(u"fileUrl"_s).toString();
    // The reply carries the address twice, at the top level and under data, and both must agree.
    QCOMPARE(reply.at(u"data.fileUrl"_s).toString(), address);
    const QUrl url(address);
    QVERIFY2(url.path().startsWith(u"/uploads/"_s), qPrintable(address));
    QVERIFY2(!address.contains(u"notice"_s), "the sender's file name is never part of the address");

    // The path already starts with a slash, so /uploads/x is requested as //uploads/x, the form
    // unknownNamesAreNotServed() uses too.
    const ServerReply served = m_server.api().get(u"/"_s + url.path());
    QCOMPARE(served.status, 200);
    QCOMPARE(served.raw, content);
    QCOMPARE(served.headers.value("content-type"), servedType);
    QCOMPARE(served.headers.value("x-content-type-options"), QByteArray("nosniff"));
}

void ServerUploadsTest::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("declaredType");
    QTest::addColumn<int>("status");

    QTest::newRow("html that says it is a png")
        << QByteArray("<html><script>alert(1)</script></html>") << u"image/png"_s << 422;
    // Refused although it is declared honestly: SVG is not among the accepted picture types.
    QTest::newRow("svg") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>") << u"image/svg+xml"_s
                         << 422;
    QTest::newRow("empty") << QByteArray() << u"image/png"_s << 422;
    // The signature is a good one, so size is the only ground for refusal, and the status is 413
    // instead of 422.
    QTest::newRow("6 MB picture") << png() + QByteArray(6 * 1024 * 1024, 'x') << u"image/png"_s << 413;
}

void ServerUploadsTest::refusedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, declaredType);
    QFETCH(int, status);

    const ServerReply reply
        = m_server.api().upload(u"/upload/single"_s, content, u"file.png"_s, declaredType, m_director);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.message().isEmpty());
    QVERIFY(!reply.body.contains(u"fileUrl"_s));
}

void ServerUploadsTest::uploadsNeedASignedInUser()
{
    // The picture is one the server accepts from the director, which leaves the empty token as the
    // only reason for the 401.
    const ServerReply reply
        = m_server.api().upload(u"/upload/single"_s, png(), u"a.png"_s, u"image/png"_s, {});
    QCOMPARE(reply.status, 401);
}

void ServerUploadsTest::unknownNamesAreNotServed()
{
    QCOMPARE(m_server.api().get(u"//uploads/0123456789abcdef01234567"_s).status, 404);
    // %2F is an encoded slash: decoded, the name reads ../quillory.db and points one folder above
    // the uploads.
    QCOMPARE(m_server.api().get(u"//uploads/..%2Fquillory.db"_s).status, 404);
}

QTEST_GUILESS_MAIN(ServerUploadsTest)
#include "tst_serveruploads.moc"
