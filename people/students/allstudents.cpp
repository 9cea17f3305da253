#include "people/students/allstudents.h"

#include "people/students/studentsrules.h"

using namespace Qt::StringLiterals;

QCoro::Task<AllStudents> loadAllStudents(ApiClient &api)
{
    AllStudents all;
    auto reading = loadList(api, StudentsRules::studentsList(1));
    all.firstPage = co_await reading;
    all.students = all.firstPage.records;
    const int morePages = StudentsRules::pagesStillToLoad(all.firstPage.body, all.students.size());
    for (int page = 2; page <= morePages + 1; ++page) {
        auto nextReading = loadList(api, StudentsRules::studentsList(page));
        const ListLoad next = co_await nextReading;
        if (!next.error.isEmpty()) {
            all.missing
                = u"Only %1 of the school's %2 students could be loaded: %3"_s.arg(all.students.size())
                      .arg(all.firstPage.body.value("total"_L1).toInteger())
                      .arg(next.error);
            break;
        }
        for (const QJsonValue &student : next.records)
            all.students.append(student);
    }
    co_return all;
}
