/*
 * Reads the whole student list page by page into one AllStudents, and when a later page fails
 * keeps the records already gathered, with a message giving their number and the error.
 */
#include "people/students/allstudents.h"

#include "kit/pagedload.h"
#include "people/students/studentsrules.h"

using namespace Qt::StringLiterals;

QCoro::Task<AllStudents> loadAllStudents(ApiClient &api)
{
    auto reading = loadAllPages(api, StudentsRules::studentsList());
    PagedLoad pages = co_await reading;
    AllStudents all { std::move(pages.firstPage), pages.records, {} };
    if (!pages.laterPageError.isEmpty())
        all.missing = u"Only %1 of the school's %2 students could be loaded: %3"_s.arg(all.students.size())
                          .arg(pages.total())
                          .arg(pages.laterPageError);
    co_return all;
}
