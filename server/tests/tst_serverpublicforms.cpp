// The public application form against the real server with its usual limit: a few applications
// a minute from one client address, then 429 with Retry-After, while other addresses go on.
#include "demoserver.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ApplicationsPerMinute = 5;

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray application(int number)
{
    return json({ { u"childFullName"_s, u"Child %1"_s.arg(number) },
                  { u"child"_s, QJsonObject { { u"classToBeEnrolled"_s, u"JSS 1"_s } } },
                  { u"parentFullName"_s, u"Parent %1"_s.arg(number) },
                  { u"parentFullPhoneNumber"_s, u"08031234567"_s } });
}

} // namespace

class ServerPublicFormsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void oneAddressWaitsAfterAFewApplications();

private:
    DemoServer m_server;
};

void ServerPublicFormsTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
}

void ServerPublicFormsTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

void ServerPublicFormsTest::oneAddressWaitsAfterAFewApplications()
{
    const QString token = m_server.tokenFor(u"principal"_s);
    const QString sessionId
        = m_server.api().get(u"/session?limit=100"_s, token).at(u"sessions.0._id"_s).toString();
    const QJsonObject cycle { { u"title"_s, u"Open day"_s },
                              { u"description"_s, u"Entry into every class."_s },
                              { u"sessionId"_s, sessionId },
                              { u"applicationFee"_s, 0 },
                              { u"startDate"_s, QDate::currentDate().addDays(-1).toString(Qt::ISODate) },
                              { u"endDate"_s, QDate::currentDate().addDays(30).toString(Qt::ISODate) } };
    const QString cycleId
        = m_server.api().post(u"/application"_s, json(cycle), token).at(u"data._id"_s).toString();
    QVERIFY(!cycleId.isEmpty());
    const QString path = u"/public/admission/%1"_s.arg(cycleId);

    for (int number = 1; number <= ApplicationsPerMinute; ++number)
        QCOMPARE(m_server.api().postFrom(u"203.0.113.7"_s, path, application(number)).status, 201);
    const ServerReply refused = m_server.api().postFrom(u"203.0.113.7"_s, path, application(99));
    QCOMPARE(refused.status, 429);
    QVERIFY2(refused.message().startsWith(u"Too many applications were sent from this connection."_s),
             qPrintable(refused.message()));
    const int wait = refused.headers.value("retry-after").toInt();
    QVERIFY2(wait >= 1 && wait <= 60, refused.headers.value("retry-after").constData());
    QVERIFY(refused.message().contains(u"%1 second"_s.arg(wait)));

    QCOMPARE(m_server.api().postFrom(u"198.51.100.20"_s, path, application(6)).status, 201);
    const QJsonArray received = m_server.api()
                                    .get(u"/admission?applicationId=%1&limit=200"_s.arg(cycleId), token)
                                    .at(u"data"_s)
                                    .toArray();
    QCOMPARE(received.size(), ApplicationsPerMinute + 1);
}

QTEST_GUILESS_MAIN(ServerPublicFormsTest)
#include "tst_serverpublicforms.moc"
