// The notice board's rules: who is offered what, the filters, which attachment addresses
// may open, and what the writes send.
#include "admin/notices/noticerules.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QJsonObject user(const QString &staffType, bool universal = false)
{
    return { { u"staffType"_s, staffType }, { u"isUniversalDirector"_s, universal } };
}

QJsonObject notice(const QString &type, const QString &status = u"active"_s)
{
    return { { u"_id"_s, u"n1"_s },
             { u"header"_s, u"Mid-Term Resumption"_s },
             { u"message"_s, u"School resumes on Monday."_s },
             { u"notificationType"_s, type },
             { u"status"_s, status } };
}

} // namespace

class TestNoticeRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rights_data();
    void rights();
    void publishAudiences();
    void badges_data();
    void badges();
    void filter_data();
    void filter();
    void attachmentsOpen_data();
    void attachmentsOpen();
    void publishProblem_data();
    void publishProblem();
    void writes();
};

void TestNoticeRules::rights_data()
{
    QTest::addColumn<QJsonObject>("who");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("publish");
    QTest::addColumn<bool>("manage");

    QTest::newRow("teacher, class broadcast")
        << user(u"Teacher"_s) << u"teacher-to-students"_s << true << true;
    QTest::newRow("teacher, whole school") << user(u"teacher"_s) << u"school-to-both"_s << true << false;
    QTest::newRow("principal, whole school") << user(u"principal"_s) << u"school-to-both"_s << true << true;
    QTest::newRow("principal, class broadcast")
        << user(u"principal"_s) << u"teacher-to-students"_s << true << true;
    QTest::newRow("nobody, from the platform")
        << user(u"director"_s) << u"admin-to-schools"_s << true << false;
    QTest::newRow("universal director")
        << user(u"admin-officer"_s, true) << u"school-to-teachers"_s << true << true;
    QTest::newRow("librarian") << user(u"librarian"_s) << u"teacher-to-students"_s << false << false;
}

void TestNoticeRules::rights()
{
    QFETCH(QJsonObject, who);
    QFETCH(QString, type);
    QFETCH(bool, publish);
    QFETCH(bool, manage);
    QCOMPARE(NoticeRules::canPublish(who), publish);
    QCOMPARE(NoticeRules::canManage(who, notice(type)), manage);
}

void TestNoticeRules::publishAudiences()
{
    const QList<NoticeRules::Audience> teacher = NoticeRules::publishAudiences(user(u"teacher"_s));
    QCOMPARE(teacher.size(), 1);
    QCOMPARE(teacher.first().label, u"Class Specific Broadcast"_s);
    QCOMPARE(NoticeRules::defaultAudience(user(u"teacher"_s)), u"teacher-to-students"_s);
    QCOMPARE(NoticeRules::publishAudiences(user(u"head-mistress"_s)).size(), 4);
    QCOMPARE(NoticeRules::defaultAudience(user(u"head-mistress"_s)), u"school-to-both"_s);
}

void TestNoticeRules::badges_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("badge");
    QTest::newRow("both") << u"school-to-both"_s << u"Whole School"_s;
    QTest::newRow("all") << u"school-to-all"_s << u"Whole School"_s;
    QTest::newRow("students") << u"school-to-students"_s << u"Students"_s;
    QTest::newRow("teachers") << u"school-to-teachers"_s << u"Teachers"_s;
    QTest::newRow("class") << u"teacher-to-students"_s << u"Class Broadcast"_s;
    QTest::newRow("platform") << u"admin-to-schools"_s << u"General"_s;
}

void TestNoticeRules::badges()
{
    QFETCH(QString, type);
    QFETCH(QString, badge);
    QCOMPARE(NoticeRules::audienceBadge(type), badge);
}

void TestNoticeRules::filter_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("unreadOnly");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("audience");
    QTest::addColumn<bool>("shown");

    QTest::newRow("everything") << u"school-to-both"_s << true << false << QString() << u"ALL"_s << true;
    QTest::newRow("read, unread only")
        << u"school-to-both"_s << true << true << QString() << u"ALL"_s << false;
    QTest::newRow("search in message")
        << u"school-to-both"_s << false << false << u"MONDAY"_s << u"ALL"_s << true;
    QTest::newRow("search misses") << u"school-to-both"_s << false << false << u"fees"_s << u"ALL"_s << false;
    QTest::newRow("school-to-all only under all")
        << u"school-to-all"_s << false << false << QString() << u"school-to-both"_s << false;
    QTest::newRow("audience matches")
        << u"school-to-teachers"_s << false << false << QString() << u"school-to-teachers"_s << true;
}

void TestNoticeRules::filter()
{
    QFETCH(QString, type);
    QFETCH(bool, read);
    QFETCH(bool, unreadOnly);
    QFETCH(QString, search);
    QFETCH(QString, audience);
    QFETCH(bool, shown);
    QCOMPARE(NoticeRules::matches(notice(type), { unreadOnly, search, audience }, read), shown);
}

void TestNoticeRules::attachmentsOpen_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https anywhere") << u"https://files.example.org/a.pdf"_s << true;
    QTest::newRow("the api's own origin")
        << u"http://127.0.0.1:8080/uploads/0123456789abcdef01234567"_s << true;
    QTest::newRow("plain http elsewhere") << u"http://evil.example/a.pdf"_s << false;
    QTest::newRow("same host, other port") << u"http://127.0.0.1:9999/uploads/x"_s << false;
    QTest::newRow("a local file") << u"file:///C:/Windows/System32/calc.exe"_s << false;
    QTest::newRow("a program's scheme") << u"ms-settings:privacy"_s << false;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("credentials in the address") << u"https://user:pass@files.example.org/a.pdf"_s << false;
}

void TestNoticeRules::attachmentsOpen()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    QCOMPARE(NoticeRules::mayOpen(QUrl(address), QUrl(u"http://127.0.0.1:8080/api/v1"_s)), opens);
}

void TestNoticeRules::publishProblem_data()
{
    QTest::addColumn<QString>("audience");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("problem");
    QTest::newRow("broadcast without class")
        << u"teacher-to-students"_s << QString() << false << false
        << u"A target class is required for class-specific broadcasts."_s;
    QTest::newRow("file offline")
        << u"school-to-both"_s << QString() << true << true
        << u"Attachments need an internet connection. Remove the file or try again when online."_s;
    QTest::newRow("no file offline") << u"school-to-both"_s << QString() << false << true << QString();
    QTest::newRow("broadcast with class")
        << u"teacher-to-students"_s << u"c1"_s << true << false << QString();
}

void TestNoticeRules::publishProblem()
{
    QFETCH(QString, audience);
    QFETCH(QString, classId);
    QFETCH(bool, file);
    QFETCH(bool, offline);
    QFETCH(QString, problem);
    QCOMPARE(NoticeRules::publishProblem(audience, classId, file, offline), problem);
}

void TestNoticeRules::writes()
{
    const QJsonObject school
        = NoticeRules::publishWrite(u" Fees "_s, u" Pay now "_s, u"school-to-both"_s, u"c1"_s, {})
              .payload.toObject();
    QCOMPARE(school,
             (QJsonObject { { u"header"_s, u"Fees"_s },
                            { u"message"_s, u"Pay now"_s },
                            { u"notificationType"_s, u"school-to-both"_s } }));
    const QJsonObject broadcast = NoticeRules::publishWrite(u"Quiz"_s, u"Friday"_s, u"teacher-to-students"_s,
                                                            u"c1"_s, u"http://h/uploads/x"_s)
                                      .payload.toObject();
    QCOMPARE(broadcast.value(u"targetClass"_s).toString(), u"c1"_s);
    QCOMPARE(broadcast.value(u"file"_s).toString(), u"http://h/uploads/x"_s);

    const WriteDescriptor off = NoticeRules::statusWrite(notice(u"school-to-both"_s));
    QCOMPARE(off.path, u"/notification/n1?status=inactive"_s);
    QVERIFY(off.payload.isUndefined());
    QCOMPARE(NoticeRules::statusWrite(notice(u"school-to-both"_s, u"inactive"_s)).path,
             u"/notification/n1?status=active"_s);
    QCOMPARE(NoticeRules::deleteWrite(notice(u"school-to-both"_s)).method, QByteArray("DELETE"));
}

QTEST_GUILESS_MAIN(TestNoticeRules)
#include "tst_noticerules.moc"
