// The student directory of a school of 5,000, measured in a process with a window. The sync
// down's prefetch fills the offline cache from a server that pages the list, as the reference
// server does; then, at each run, a fresh start without a network reads the cache and opens the
// directory, timed from the screen made to its first painted frame with all 5,000 loaded.
// Prints "display <median ms>", then the search keystroke over those students as
// KeystrokeProbe prints it.
#include "bench/benchrules.h"
#include "bench/keystrokeprobe.h"
#include "kit/recordtable.h"
#include "kit/theme.h"
#include "people/students/studentspage.h"
#include "seed/demonames.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Students = 5000;
constexpr int TablePageSize = 10;

QString id(int kind, int number)
{
    return u"%1%2"_s.arg(kind, 8, 16, QChar(u'0')).arg(number, 16, 16, QChar(u'0'));
}

// Students as the reference server sends them, in 24 classes of four sections.
QJsonArray school()
{
    const QStringList sections { u"Nursery"_s, u"Primary School"_s, u"Junior Secondary School"_s,
                                 u"Senior Secondary School"_s };
    const QStringList codes { u"Nursery 1"_s, u"Nursery 2"_s, u"Primary 1"_s, u"Primary 2"_s,
                              u"Primary 3"_s, u"Primary 4"_s, u"JSS 1"_s,     u"JSS 2"_s,
                              u"JSS 3"_s,     u"SSS 1"_s,     u"SSS 2"_s,     u"SSS 3"_s };
    QJsonArray students;
    for (int index = 0; index < Students; ++index) {
        const bool female = index % 2 == 1;
        const QStringList &given = female ? DemoNames::FemaleFirstNames : DemoNames::MaleFirstNames;
        const QString surname = DemoNames::Surnames.at((index * 11) % DemoNames::Surnames.size());
        const int classIndex = index % (codes.size() * 2);
        const int section = (classIndex / 2) / 3;
        const QJsonObject sectionRecord { { u"_id"_s, id(1, section) }, { u"name"_s, sections.at(section) } };
        students.append(QJsonObject {
            { u"_id"_s, id(2, index) },
            { u"firstName"_s, given.at(index % given.size()) },
            { u"middleName"_s, given.at((index / 3) % given.size()) },
            { u"lastName"_s, surname },
            { u"registrationNumber"_s, u"GHA/%1/%2"_s.arg(2019 + index % 7).arg(index, 4, 10, QChar(u'0')) },
            { u"gender"_s, female ? u"female"_s : u"male"_s },
            { u"status"_s, index % 23 == 0 ? u"inactive"_s : u"active"_s },
            { u"class"_s,
              QJsonObject { { u"_id"_s, id(3, classIndex) },
                            { u"code"_s, codes.at(classIndex / 2) },
                            { u"subclass"_s, classIndex % 2 ? u"B"_s : u"A"_s },
                            { u"section"_s, sectionRecord } } },
            { u"section"_s, sectionRecord },
            { u"nextOfKin"_s,
              QJsonObject {
                  { u"fullName"_s, QString(DemoNames::MaleFirstNames.at(index % 17) + u' ' + surname) },
                  { u"phoneNumber"_s, u"080%1"_s.arg(index * 7919 % 100000000, 8, 10, QChar(u'0')) },
                  { u"relationship"_s,
                    DemoNames::Relationships.at(index % DemoNames::Relationships.size()) } } },
            { u"enrollments"_s,
              QJsonArray { QJsonObject { { u"class"_s, id(3, classIndex) },
                                         { u"session"_s, id(4, 0) },
                                         { u"status"_s, u"active"_s } } } },
            { u"createdAt"_s, u"2024-09-01T09:00:00.000Z"_s },
        });
    }
    return students;
}

// The list a page at a time, oldest first, with the school's total beside each page.
ScriptedHttpServer::Handler pagedList(const QJsonArray &students)
{
    return [students](const RecordedRequest &request) {
        const QUrlQuery query(QString::fromLatin1(request.target.mid(request.target.indexOf('?') + 1)));
        const int limit = query.queryItemValue(u"limit"_s).toInt();
        const int page = std::max(1, query.queryItemValue(u"page"_s).toInt());
        QJsonArray records;
        for (qsizetype index = qsizetype(page - 1) * limit;
             index < std::min(students.size(), qsizetype(page) * limit); ++index)
            records.append(students.at(index));
        const QJsonObject body { { u"students"_s, records },
                                 { u"total"_s, students.size() },
                                 { u"page"_s, page },
                                 { u"limit"_s, limit } };
        return ScriptedResponse { 200, QJsonDocument(body).toJson(QJsonDocument::Compact) };
    };
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    QTemporaryDir folder;
    {
        ScriptedHttpServer server;
        if (!server.listen())
            return 1;
        server.route("GET", "/student", pagedList(school()));
        CoreStores online(server.apiBaseUrl(), folder.path());
        QuilloryTest::waitFor(online.cache.hydrate());
        QuilloryTest::waitFor(online.sync.prefetchAll(u"librarian"_s));
    }

    const QUrl unreachable(u"http://127.0.0.1:%1/api/v1"_s.arg(ScriptedHttpServer::closedPort()));
    QList<double> displays;
    std::unique_ptr<CoreStores> offline;
    std::unique_ptr<StudentsPage> page;
    for (int run = 0; run < runs; ++run) {
        page.reset();
        // Each run a fresh start, so the cache's entries are read (and parsed) for the first time.
        offline = std::make_unique<CoreStores>(unreachable, folder.path());
        QuilloryTest::waitFor(offline->cache.hydrate());
        QElapsedTimer clock;
        clock.start();
        page = std::make_unique<StudentsPage>(offline->api, offline->queue, offline->school);
        page->resize(1366, 768);
        page->show();
        while (page->loadsRunning() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        page->repaint();
        displays.append(double(clock.nsecsElapsed()) / 1e6);
        if (page->students().size() != Students) {
            std::fprintf(stderr, "the directory shows %lld of %d students\n",
                         qlonglong(page->students().size()), Students);
            return 1;
        }
    }
    std::printf("display %.3f\n", BenchRules::median(displays));

    const QJsonArray students = page->students();
    // As the table does, once per list.
    QList<std::pair<QJsonObject, QStringList>> searched;
    for (const QJsonValue &student : students)
        searched.append({ student.toObject(), StudentsRules::searchTexts(student.toObject()) });
    RecordTable *table = page->table();
    const bool typed = KeystrokeProbe::typeAndPrint(
        *page->searchField(), *page, u"okonkwo"_s, runs,
        { [&searched](const QString &text) {
             int matches = 0;
             for (const auto &[student, texts] : searched)
                 matches += StudentsRules::matches(student, texts, { text }) ? 1 : 0;
             return matches;
         },
          [table](int matches) { return table->rowsShown() == std::min(matches, TablePageSize); } });
    return typed ? 0 : 1;
}
