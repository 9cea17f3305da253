// The settings routes: who may change what, the checks on exam portals, school settings,
// grading scales and settlement accounts, and that every refusal leaves the record as it was.
#include "demoserver.h"
#include "http/apiserver.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject band(const QString &grade, double minimum, const QString &remark = u"Fair"_s)
{
    return { { u"grade"_s, grade }, { u"minScore"_s, minimum }, { u"remark"_s, remark } };
}

QJsonObject window(const QString &open, const QString &close)
{
    return { { u"openDate"_s, open }, { u"closeDate"_s, close } };
}

QJsonObject bankAccount(const QString &bankName, const QString &bankCode, const QString &number,
                        const QString &password = DemoServer::testPassword())
{
    return { { u"bankName"_s, bankName },    { u"bankCode"_s, bankCode },
             { u"accountNumber"_s, number }, { u"accountName"_s, u"Greenfield School Fees"_s },
             { u"autoSettlement"_s, true },  { u"currentPassword"_s, password } };
}

} // namespace

class ServerSettingsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void rightsFollowTheRoles_data();
    void rightsFollowTheRoles();
    void examSettingsRefuseImpossibleWindowsAndDuplicates();
    void portalSwitchSetsTheStateAskedFor();
    void settingsUpsertKeepsOrResetsTheScale();
    void badSettingsAreRefused_data();
    void badSettingsAreRefused();
    void bankAccountsAreCheckedAndLogged_data();
    void bankAccountsAreCheckedAndLogged();
    void wrongPasswordKeepsTheDirectorSignedIn();
    void schoolInformationKeepsThePlanItOwns();
    void pictureAddressesAreChecked_data();
    void pictureAddressesAreChecked();

private:
    QJsonObject settings()
    {
        return m_server.api().get(u"/school-settings"_s, m_director).at(u"data"_s).toObject();
    }
    QJsonArray examSettings()
    {
        return m_server.api().get(u"/exam-settings"_s, m_director).at(u"data"_s).toArray();
    }
    QJsonArray bankAccounts()
    {
        return m_server.api().get(u"/school-bank-details"_s, m_director).at(u"data"_s).toArray();
    }
    // A term of the demo school without exam settings yet, with its session.
    std::pair<QString, QString> termWithoutSettings();

    DemoServer m_server;
    QString m_director;
};

void ServerSettingsTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_director = m_server.tokenFor(u"director"_s);
}

void ServerSettingsTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

std::pair<QString, QString> ServerSettingsTest::termWithoutSettings()
{
    QStringList taken;
    for (const QJsonValue &record : examSettings())
        taken.append(record[u"term"_s][u"_id"_s].toString());
    const QJsonArray terms = m_server.api().get(u"/term?limit=100"_s, m_director).at(u"terms"_s).toArray();
    const QJsonArray sessions
        = m_server.api().get(u"/session?limit=100"_s, m_director).at(u"sessions"_s).toArray();
    for (const QJsonValue &term : terms) {
        if (taken.contains(term[u"_id"_s].toString()))
            continue;
        for (const QJsonValue &session : sessions) {
            if (session[u"session"_s] == term[u"session"_s])
                return { term[u"_id"_s].toString(), session[u"_id"_s].toString() };
        }
    }
    return {};
}

void ServerSettingsTest::rightsFollowTheRoles_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");
    const QString examWrite = u"/exam-settings/unknown-id/ca-portal"_s;
    QTest::newRow("exam officer switches a portal")
        << u"exam-officer"_s << QByteArray("PATCH") << examWrite << true;
    QTest::newRow("principal switches a portal")
        << u"principal"_s << QByteArray("PATCH") << examWrite << true;
    QTest::newRow("teacher may not switch a portal")
        << u"teacher"_s << QByteArray("PATCH") << examWrite << false;
    QTest::newRow("exam officer may not change settings")
        << u"exam-officer"_s << QByteArray("POST") << u"/school-settings"_s << false;
    QTest::newRow("admin officer may not change school info")
        << u"admin-officer"_s << QByteArray("PUT") << u"/schools/update-by-director"_s << false;
    QTest::newRow("principal may not read bank accounts")
        << u"principal"_s << QByteArray("GET") << u"/school-bank-details"_s << false;
    QTest::newRow("finance officer may not add bank accounts")
        << u"finance-officer"_s << QByteArray("POST") << u"/school-bank-details"_s << false;
    QTest::newRow("director reads bank accounts")
        << u"director"_s << QByteArray("GET") << u"/school-bank-details"_s << true;
}

void ServerSettingsTest::rightsFollowTheRoles()
{
    QFETCH(QString, role);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    const ServerReply reply = m_server.api().send(method.toStdString(), path, "{}", m_server.tokenFor(role));
    if (allowed) {
        QVERIFY2(reply.status != 403 && reply.status != 401, qPrintable(reply.message()));
    } else {
        QCOMPARE(reply.status, 403);
        QVERIFY(!reply.message().isEmpty());
    }
}

void ServerSettingsTest::examSettingsRefuseImpossibleWindowsAndDuplicates()
{
    const auto [termId, sessionId] = termWithoutSettings();
    QVERIFY2(!termId.isEmpty(), "the demo school needs a term without exam settings");
    const QJsonArray before = examSettings();
    const QJsonObject backwards { { u"term"_s, termId },
                                  { u"session"_s, sessionId },
                                  { u"ca"_s,
                                    window(u"2026-03-15T08:00:00.000Z"_s, u"2026-03-01T08:00:00.000Z"_s) } };
    const ServerReply refused = m_server.api().post(u"/exam-settings"_s, json(backwards), m_director);
    QCOMPARE(refused.status, 422);
    QVERIFY(refused.message().contains(u"close before it opens"_s));
    QCOMPARE(examSettings(), before);

    const QJsonObject good { { u"term"_s, termId },
                             { u"session"_s, sessionId },
                             { u"ca"_s,
                               window(u"2026-03-01T08:00:00.000Z"_s, u"2026-03-15T08:00:00.000Z"_s) },
                             { u"exam"_s, window(u"2026-03-22T08:00:00.000Z"_s, {}) } };
    const ServerReply created = m_server.api().post(u"/exam-settings"_s, json(good), m_director);
    QCOMPARE(created.status, 201);
    QCOMPARE(created.at(u"data.term._id"_s).toString(), termId);
    QCOMPARE(created.at(u"data.ca.isOpen"_s), QJsonValue(false));
    QCOMPARE(created.at(u"data.exam.closeDate"_s).toString(), QString());

    const ServerReply second = m_server.api().post(u"/exam-settings"_s, json(good), m_director);
    QCOMPARE(second.status, 409);
    QCOMPARE(examSettings().size(), before.size() + 1);

    // A date change is checked against the dates it keeps.
    const QString id = created.at(u"data._id"_s).toString();
    const ServerReply backwardsEdit = m_server.api().put(
        u"/exam-settings/"_s + id,
        json({ { u"exam"_s, QJsonObject { { u"closeDate"_s, u"2026-03-20T08:00:00Z"_s } } } }), m_director);
    QCOMPARE(backwardsEdit.status, 422);
    const ServerReply edited = m_server.api().put(
        u"/exam-settings/"_s + id,
        json({ { u"exam"_s, QJsonObject { { u"closeDate"_s, u"2026-03-29T08:00:00Z"_s } } } }), m_director);
    QCOMPARE(edited.status, 200);
    QCOMPARE(edited.at(u"data.exam.openDate"_s).toString(), u"2026-03-22T08:00:00.000Z"_s);
    QCOMPARE(edited.at(u"data.exam.closeDate"_s).toString(), u"2026-03-29T08:00:00.000Z"_s);

    QCOMPARE(m_server.api().remove(u"/exam-settings/"_s + id, m_director).status, 200);
    QCOMPARE(examSettings(), before);
    QCOMPARE(m_server.api().remove(u"/exam-settings/"_s + id, m_director).status, 404);
}

void ServerSettingsTest::portalSwitchSetsTheStateAskedFor()
{
    const QJsonArray records = examSettings();
    QVERIFY(!records.isEmpty());
    const QString id = records.first()[u"_id"_s].toString();
    const QString path = u"/exam-settings/"_s + id + u"/ca-portal"_s;
    const QByteArray close = json({ { u"isOpen"_s, false } });
    // Asked twice to close (a stale screen, a repeated request), the portal stays closed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ServerReply reply = m_server.api().patch(path, close, m_director);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.at(u"data.ca.isOpen"_s), QJsonValue(false));
        QCOMPARE(reply.message(), u"CA Portal is now Closed"_s);
    }
    const ServerReply flipped = m_server.api().patch(path, {}, m_director);
    QCOMPARE(flipped.at(u"data.ca.isOpen"_s), QJsonValue(true));
    QCOMPARE(examSettings().first()[u"ca"_s][u"isOpen"_s], QJsonValue(true));
}

void ServerSettingsTest::settingsUpsertKeepsOrResetsTheScale()
{
    const QJsonArray scale { band(u" a"_s, 75, u"Excellent"_s), band(u"F"_s, 0, u"Fail"_s),
                             band(u"c"_s, 50) };
    const QJsonObject withScale { { u"noOfCa"_s, 3 },
                                  { u"hasBranches"_s, false },
                                  { u"numberOfBranches"_s, 3 },
                                  { u"rankingMethod"_s, u"Average"_s },
                                  { u"gradeBands"_s, scale } };
    QCOMPARE(m_server.api().post(u"/school-settings"_s, json(withScale), m_director).status, 200);
    const QJsonArray stored = settings().value(u"gradeBands"_s).toArray();
    QCOMPARE(stored,
             (QJsonArray { band(u"A"_s, 75, u"Excellent"_s), band(u"C"_s, 50), band(u"F"_s, 0, u"Fail"_s) }));
    QCOMPARE(settings().value(u"rankingMethod"_s).toString(), u"average"_s);

    // The general form's save leaves the scale out: the scale stays.
    const QJsonObject general { { u"noOfCa"_s, 2 },
                                { u"hasBranches"_s, true },
                                { u"numberOfBranches"_s, 4 },
                                { u"rankingMethod"_s, u"position"_s } };
    QCOMPARE(m_server.api().post(u"/school-settings"_s, json(general), m_director).status, 200);
    QCOMPARE(settings().value(u"gradeBands"_s).toArray(), stored);
    QCOMPARE(settings().value(u"noOfCa"_s).toInt(), 2);
    QCOMPARE(m_server.signIn(m_server.emailFor(u"director"_s)).value(u"noOfCa"_s).toInt(), 2);

    QJsonObject standard = general;
    standard.insert(u"gradeBands"_s, QJsonValue::Null);
    QCOMPARE(m_server.api().post(u"/school-settings"_s, json(standard), m_director).status, 200);
    QVERIFY(settings().value(u"gradeBands"_s).isNull());
}

void ServerSettingsTest::badSettingsAreRefused_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("named");
    const auto scale = [](QJsonArray bands) { return QJsonObject { { u"gradeBands"_s, bands } }; };
    QTest::newRow("one CA") << QJsonObject { { u"noOfCa"_s, 1 } } << u"2 or 3"_s;
    QTest::newRow("four CAs") << QJsonObject { { u"noOfCa"_s, 4 } } << u"2 or 3"_s;
    QTest::newRow("CA count as text") << QJsonObject { { u"noOfCa"_s, u"3"_s } } << u"whole number"_s;
    QTest::newRow("no branches") << QJsonObject { { u"numberOfBranches"_s, 0 } } << u"branches"_s;
    QTest::newRow("ranking by name") << QJsonObject { { u"rankingMethod"_s, u"alphabet"_s } }
                                     << u"Position"_s;
    QTest::newRow("band above 100") << scale({ band(u"A"_s, 150), band(u"F"_s, 0) }) << u"0 to 100"_s;
    QTest::newRow("band below 0") << scale({ band(u"A"_s, 70), band(u"F"_s, -5) }) << u"0 to 100"_s;
    QTest::newRow("no band at 0") << scale({ band(u"A"_s, 70), band(u"F"_s, 10) }) << u"start at 0"_s;
    QTest::newRow("grade twice") << scale({ band(u"A"_s, 70), band(u"a"_s, 0) }) << u"twice"_s;
    QTest::newRow("minimum twice") << scale({ band(u"A"_s, 0), band(u"B"_s, 0) }) << u"start at the score"_s;
    QTest::newRow("grade too long") << scale({ band(u"ABCD"_s, 0) }) << u"1 to 3"_s;
    QTest::newRow("blank grade") << scale({ band(u"  "_s, 0) }) << u"1 to 3"_s;
    QTest::newRow("remark too long") << scale({ band(u"A"_s, 0, QString(41, u'x')) }) << u"40"_s;
    QTest::newRow("no bands") << scale({}) << u"from 1 to 12"_s;
    QJsonArray thirteen;
    for (int index = 0; index < 13; ++index)
        thirteen.append(band(QString(QChar(u'A' + index)), index * 5));
    QTest::newRow("thirteen bands") << scale(thirteen) << u"from 1 to 12"_s;
}

void ServerSettingsTest::badSettingsAreRefused()
{
    QFETCH(QJsonObject, body);
    QFETCH(QString, named);
    const QJsonObject before = settings();
    const ServerReply reply = m_server.api().post(u"/school-settings"_s, json(body), m_director);
    QCOMPARE(reply.status, 422);
    QVERIFY2(reply.message().contains(named), qPrintable(reply.message()));
    QCOMPARE(settings(), before);
}

void ServerSettingsTest::bankAccountsAreCheckedAndLogged_data()
{
    QTest::addColumn<QJsonObject>("account");
    QTest::addColumn<int>("status");
    QTest::newRow("nine digits") << bankAccount(u"Zenith Bank"_s, u"057"_s, u"012345678"_s) << 422;
    QTest::newRow("eleven digits") << bankAccount(u"Zenith Bank"_s, u"057"_s, u"01234567890"_s) << 422;
    QTest::newRow("letters") << bankAccount(u"Zenith Bank"_s, u"057"_s, u"01234S6789"_s) << 422;
    QTest::newRow("First Bank's code for another bank")
        << bankAccount(u"Zenith Bank"_s, u"011"_s, u"0123456789"_s) << 422;
    QTest::newRow("bank not in the list")
        << bankAccount(u"Bank of Nowhere"_s, u"999"_s, u"0123456789"_s) << 422;
    QTest::newRow("wrong password") << bankAccount(u"Zenith Bank"_s, u"057"_s, u"0123456789"_s,
                                                   u"guess-1234"_s)
                                    << 400;
    QTest::newRow("good") << bankAccount(u"Zenith Bank"_s, u"057"_s, u"0123456789"_s) << 201;
}

void ServerSettingsTest::bankAccountsAreCheckedAndLogged()
{
    QFETCH(QJsonObject, account);
    QFETCH(int, status);
    const QJsonArray before = bankAccounts();
    const ServerReply reply = m_server.api().post(u"/school-bank-details"_s, json(account), m_director);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.message().isEmpty());
    const QJsonArray after = bankAccounts();
    if (status != 201) {
        QCOMPARE(after, before);
        return;
    }
    QCOMPARE(after.size(), before.size() + 1);
    QCOMPARE(after.last()[u"bankCode"_s].toString(), u"057"_s);
    QCOMPARE(after.last()[u"accountNumber"_s].toString(), u"0123456789"_s);
    QCOMPARE(m_server.api().post(u"/school-bank-details"_s, json(account), m_director).status, 409);
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"activity"_s);
        database.setDatabaseName(ApiServer::databasePath(m_server.dataDir()));
        QVERIFY(database.open());
        // One entry for the account added, one for the repeat refused; neither holds the password.
        QSqlQuery logged(
            u"SELECT status, details FROM activity_logs WHERE module = 'school' AND action = 'CREATE' "
            "ORDER BY created_at, rowid"_s,
            database);
        QStringList entries;
        while (logged.next()) {
            QVERIFY(!logged.value(1).toString().contains(DemoServer::testPassword()));
            entries.append(logged.value(0).toString());
        }
        QCOMPARE(entries.mid(entries.size() - 2), QStringList({ u"success"_s, u"failed"_s }));
    }
    QSqlDatabase::removeDatabase(u"activity"_s);
    QVERIFY2(!m_server.log().contains(DemoServer::testPassword()), "the password never reaches the log");
}

void ServerSettingsTest::wrongPasswordKeepsTheDirectorSignedIn()
{
    const QJsonObject session = m_server.signIn(m_server.emailFor(u"director"_s));
    const QString token = session.value(u"token"_s).toString();
    const ServerReply reply = m_server.api().put(
        u"/staff/update-password"_s,
        json({ { u"currentPassword"_s, u"not-my-password"_s }, { u"newPassword"_s, u"a-long-new-one-1"_s } }),
        token);
    QCOMPARE(reply.status, 400);
    QCOMPARE(m_server.api().get(u"/staff/me"_s, token).status, 200);
    const ServerReply refreshed = m_server.api().getWith(u"/staff/refresh-access-token"_s,
                                                         session.value(u"refresh_token"_s).toString(), {});
    QCOMPARE(refreshed.status, 200);
}

void ServerSettingsTest::schoolInformationKeepsThePlanItOwns()
{
    const QJsonObject before
        = m_server.api().get(u"/schools/director/school"_s, m_director).at(u"data"_s).toObject();
    const QJsonObject edit { { u"schoolName"_s, u"Greenfield Academy"_s },
                             { u"address"_s, u"1 Ring Road"_s },
                             { u"phoneNumber"_s, u"08030000000"_s },
                             { u"email"_s, u"office@greenfield.ng"_s },
                             { u"motto"_s, u"Learn"_s },
                             { u"state"_s, u"Kano"_s },
                             { u"lga"_s, u"Fagge"_s },
                             { u"features"_s, QJsonArray { u"RESULT_MANAGEMENT"_s } },
                             { u"subscriptionPlanPeriod"_s, u"Forever"_s } };
    const ServerReply saved
        = m_server.api().put(u"/schools/update-by-director"_s, json(edit), m_server.tokenFor(u"principal"_s));
    QCOMPARE(saved.status, 200);
    const QJsonObject after
        = m_server.api().get(u"/schools/director/school"_s, m_director).at(u"data"_s).toObject();
    QCOMPARE(after.value(u"schoolName"_s).toString(), u"Greenfield Academy"_s);
    QCOMPARE(after.value(u"lga"_s).toString(), u"Fagge"_s);
    QCOMPARE(after.value(u"features"_s).toArray(), QJsonArray { u"RESULT_MANAGEMENT"_s });
    QCOMPARE(after.value(u"subscriptionPlanPeriod"_s), before.value(u"subscriptionPlanPeriod"_s));

    QJsonObject unnamed = edit;
    unnamed.insert(u"schoolName"_s, u"  "_s);
    QCOMPARE(m_server.api().put(u"/schools/update-by-director"_s, json(unnamed), m_director).status, 422);
    QJsonObject unknownFeature = edit;
    unknownFeature.insert(u"features"_s, QJsonArray { u"FREE_EVERYTHING"_s });
    QCOMPARE(m_server.api().put(u"/schools/update-by-director"_s, json(unknownFeature), m_director).status,
             422);
    QCOMPARE(m_server.api().get(u"/schools/director/school"_s, m_director).at(u"data"_s).toObject(), after);
}

void ServerSettingsTest::pictureAddressesAreChecked_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("status");
    QTest::newRow("script") << u"javascript:alert(1)"_s << 422;
    QTest::newRow("file") << u"file:///etc/passwd"_s << 422;
    QTest::newRow("not an address") << u"picture.png"_s << 422;
    QTest::newRow("with credentials") << u"https://user:secret@example.com/a.png"_s << 422;
    QTest::newRow("another server's address") << u"https://files.example.com/uploads/a.png"_s << 422;
    QTest::newRow("a picture uploaded here") << u"upload:png"_s << 200;
    QTest::newRow("a document uploaded here") << u"upload:pdf"_s << 422;
}

void ServerSettingsTest::pictureAddressesAreChecked()
{
    QFETCH(QString, address);
    QFETCH(int, status);
    const QString teacher = m_server.tokenFor(u"teacher"_s);
    if (address.startsWith(u"upload:"_s)) {
        const QByteArray content = address.endsWith(u"png"_s)
            ? QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'p')
            : QByteArray("%PDF-1.7\n") + QByteArray(64, 'd');
        address
            = m_server.api()
                  .upload(u"/upload/single"_s, content, u"picture"_s, u"application/octet-stream"_s, teacher)
                  .body.value(u"fileUrl"_s)
                  .toString();
        QVERIFY(!address.isEmpty());
    }
    QCOMPARE(
        m_server.api().put(u"/staff/upload-profile"_s, json({ { u"image"_s, address } }), teacher).status,
        status);
    QCOMPARE(
        m_server.api().put(u"/schools/update-logo"_s, json({ { u"logo"_s, address } }), m_director).status,
        status);
    const QString image = m_server.api().get(u"/staff/me"_s, teacher).at(u"data.image"_s).toString();
    QCOMPARE(image == address, status == 200);
}

QTEST_GUILESS_MAIN(ServerSettingsTest)
#include "tst_serversettings.moc"
