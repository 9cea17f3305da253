/*
 * Sends HTTP requests through DeferredHttpTransport and watches what its NetworkModuleLoader does:
 * once with the real plugin folder and a local scripted server, once with an empty folder. The
 * transport and the updater backend borrow the same loader, so a load or a failed load caused by
 * one is seen by the other. The first send() triggers the loading, which is why the loader's state
 * is checked after it.
 */
#include "shell/deferredhttptransport.h"
#include "shell/deferredupdaterbackend.h"
#include "shell/networkmodule.h"
#include "shell/networkmoduleloader.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The program reaches Qt's network library only through the plugin it loads on first use.
class TestNetworkModule final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestsGoThroughThePluginOnceLoaded();
    void missingPluginIsAClearError();
};

void TestNetworkModule::requestsGoThroughThePluginOnceLoaded()
{
    ScriptedHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", "/ping", ScriptedResponse { 200, R"({"data":"pong"})" });

    NetworkModuleLoader modules(QStringLiteral(QUILLORY_NETWORK_MODULE_DIR));
    DeferredHttpTransport transport(modules, server.apiBaseUrl());
    const TransportResult result = QuilloryTest::waitFor(
        transport.send({ "GET", QUrl(server.apiBaseUrl().toString() + u"/ping"_s), {}, {}, 5000 }));
    // The message expression may be evaluated even when the check passes, so the conditional keeps
    // error() from being read on a successful result.
    QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().message));
    QCOMPARE(result.value().status, 200);
    QCOMPARE(result.value().body, QByteArray(R"({"data":"pong"})"));
    QVERIFY(modules.module());

    // The shell's HTTP service in the plugin still keeps to the School API server's origin.
    const TransportResult elsewhere = QuilloryTest::waitFor(
        transport.send({ "GET", QUrl(u"http://127.0.0.1:9/elsewhere"_s), {}, {}, 5000 }));
    QVERIFY(!elsewhere.ok());
}

void TestNetworkModule::missingPluginIsAClearError()
{
    QTemporaryDir emptyFolder;
    QVERIFY(emptyFolder.isValid());
    NetworkModuleLoader modules(emptyFolder.path());
    DeferredHttpTransport transport(modules, QUrl(u"http://127.0.0.1:9/api/v1"_s));
    // Built on the loader that the transport uses, so the failure the transport runs into below is
    // the one this backend must report.
    DeferredUpdaterBackend updater(modules, {});

    // Registered before send(), during which the warning is issued. Qt Test fails the function if
    // an expected message does not arrive.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^The network module could not be loaded"_s));
    const TransportResult result = QuilloryTest::waitFor(
        transport.send({ "GET", QUrl(u"http://127.0.0.1:9/api/v1/ping"_s), {}, {}, 0 }));
    QVERIFY(!result.ok());
    QVERIFY(result.error().message.startsWith(u"The network module could not be loaded"_s));

    // Asked again, it does not try (nor warn) again, and every service reports the same.
    const UpdaterBackend::CheckResult check = QuilloryTest::waitFor(updater.check());
    QVERIFY(!check.ok());
    QCOMPARE(check.error(), modules.errorText());
    // For restart() a filled optional carries the error text.
    QCOMPARE(updater.restart(), std::optional<QString>(modules.errorText()));
}

QTEST_MAIN(TestNetworkModule)
#include "tst_networkmodule.moc"
