/*
 * Fills a demo school with activity: exam windows, first-term results, notices, complaints,
 * calendar events and a week of attendance. The school's terms, classes, students and staff come
 * ready in DemoSchool, and each step only inserts rows that refer to their ids. Ids and marks are
 * drawn from one shared SeedRandom, so adding, removing or moving a draw changes the values that
 * come after it. The texts and most dates are fixed and describe the same 2025-2026 school year,
 * so a date changed in one list may need changing in another.
 */
#include "seed/demoactivityseeder.h"

#include "seed/demodates.h"
#include "seed/seedrandom.h"
#include "storage/database.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The lowest score that earns a grade; the score itself is included.
struct Band
{
    double minScore;
    const char *grade;
};
// The standard grading scale the demo school keeps.
constexpr Band Grades[] = { { 70, "A" }, { 60, "B" }, { 50, "C" }, { 45, "D" }, { 40, "E" }, { 0, "F" } };

// Takes the first band whose minimum is reached, so Grades must run from the highest down: 60 is a
// B and 59 a C. The last line is reached only by a total below zero.
QString gradeOf(double total)
{
    for (const Band &band : Grades) {
        if (total >= band.minScore)
            return QString::fromLatin1(band.grade);
    }
    return u"F"_s;
}

// These limits are not those of the grades: an average of 58 is a C but is still called a good
// effort.
QString teacherFeedback(double average)
{
    if (average >= 70)
        return u"An outstanding term. Keep it up."_s;
    if (average >= 55)
        return u"A good effort; more attention to detail will bring better results."_s;
    if (average >= 45)
        return u"Fair performance. Needs to study harder."_s;
    return u"Must put in much more effort next term."_s;
}

} // namespace

DemoActivitySeeder::DemoActivitySeeder(Database &database, SeedRandom &random, const DemoSchool &school)
    : m_database(database)
    , m_random(random)
    , m_school(school)
{ }

// No step reads what another has written, but their order fixes which random values each one gets.
// Nothing looks for rows already there, so a second run would try to insert everything again.
void DemoActivitySeeder::seed()
{
    addExamSettings();
    addResults();
    addNotices();
    addComplaints();
    addCalendar();
    addAttendance();
}

void DemoActivitySeeder::addExamSettings()
{
    for (const QString &name : { u"1st"_s, u"2nd"_s }) {
        const DemoSchool::Term &term = m_school.termOfCurrentSession(name);
        const bool current = term.id == m_school.currentTermId;
        // Assessment entry runs from 8:00 on the opening day to 17:00 eight weeks later, exam
        // entry from three weeks to one week before the term closes. For a term closing on 27
        // March that is 6 to 20 March. The assessment flag is set just for the current term, and
        // the exam flag for neither.
        m_database.execute(
            "INSERT INTO exam_settings (id, school_id, session_id, term_id, ca_open, ca_close, "
            "ca_is_open, exam_open, exam_close, exam_is_open) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { m_random.recordId(), m_school.id, term.sessionId, term.id, dateTime(term.openDate, 8),
              dateTime(dayAfter(term.openDate, 56), 17), qint64(current ? 1 : 0),
              dateTime(dayAfter(term.closeDate, -21), 8), dateTime(dayAfter(term.closeDate, -7), 17),
              qint64(0) });
    }
}

// Works through each class twice: first it draws the marks of all its students, then it ranks them
// and inserts the rows, because a position and the class size are known only when every sheet is
// complete.
void DemoActivitySeeder::addResults()
{
    const DemoSchool::Term &term = m_school.termOfCurrentSession(u"1st"_s);
    // Counts on through all the classes, so no reference repeats. It is padded to four digits: the
    // first result ends in 0001.
    int reference = 0;
    for (int c = 0; c < m_school.classes.size(); ++c) {
        const DemoSchool::SchoolClass &schoolClass = m_school.classes.at(c);
        // The section is an index, also used for subjectNames below. Classes in the first two
        // sections get no results.
        if (schoolClass.section < 2)
            continue;
        // One student's marks before ranking. The total is the sum over all subjects and decides
        // the position.
        struct Sheet
        {
            QString studentId;
            QJsonArray subjects;
            double total = 0;
        };
        QList<Sheet> sheets;
        for (const DemoSchool::Student &student : m_school.students) {
            // A student refers to a class by its index in the list, not by its id. Inactive
            // students are left out and so do not count in the class size.
            if (student.schoolClass != c || !student.active)
                continue;
            Sheet sheet { student.id, {}, 0 };
            // Drawn once per student and added to every mark, so that a strong or weak student
            // stays so across subjects.
            const int ability = m_random.between(-12, 12);
            for (const QString &subject : m_school.subjectNames.at(schoolClass.section)) {
                // The division is between integers, so ability moves an assessment by at most 3
                // either way. The draw can then reach 5 to 21, and the clamp holds it to the 20
                // marks allowed.
                const int firstCa = std::clamp(m_random.between(8, 18) + ability / 4, 0, 20);
                const int secondCa = std::clamp(m_random.between(8, 18) + ability / 4, 0, 20);
                // The exam takes the whole ability, giving 10 to 62 before the clamp to 60. With
                // two assessments of 20 the total is out of 100, the scale gradeOf expects.
                const int exam = std::clamp(m_random.between(22, 50) + ability, 0, 60);
                const int total = firstCa + secondCa + exam;
                // The third assessment is stored as a JSON null, which tells "not held" apart from
                // a score of 0.
                sheet.subjects.append(QJsonObject { { u"subject"_s, subject },
                                                    { u"firstCA"_s, firstCa },
                                                    { u"secondCA"_s, secondCa },
                                                    { u"thirdCA"_s, QJsonValue() },
                                                    { u"exam"_s, exam },
                                                    { u"total"_s, total },
                                                    { u"grade"_s, gradeOf(total) } });
                sheet.total += total;
            }
            sheets.append(sheet);
        }
        // Highest total first. Students with equal totals stay in the order of the student list
        // and get consecutive positions, not a shared one.
        std::stable_sort(sheets.begin(), sheets.end(),
                         [](const Sheet &a, const Sheet &b) { return a.total > b.total; });
        for (int position = 0; position < sheets.size(); ++position) {
            const Sheet &sheet = sheets.at(position);
            // Rounded to two decimals: 512 marks over 9 subjects give 56.89. The count is the
            // divisor, so a section that gets results must have at least one subject.
            const double average = std::round(sheet.total / double(sheet.subjects.size()) * 100) / 100;
            // The subjects go into a single column as compact JSON, with one row per student. The
            // row is dated three days after the term closes.
            m_database.execute(
                "INSERT INTO results (id, school_id, student_id, class_id, session_id, term_id, reference, "
                "total_marks, "
                "average, position, class_size, teacher_feedback, head_teacher_comment, subjects, "
                "created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                { m_random.recordId(), m_school.id, sheet.studentId, schoolClass.id, term.sessionId, term.id,
                  u"RES/2025-2026/1ST/%1"_s.arg(++reference, 4, 10, QLatin1Char('0')), sheet.total, average,
                  qint64(position + 1), qint64(sheets.size()), teacherFeedback(average),
                  average >= 50 ? u"Promising. Well done."_s : u"Can do better with hard work."_s,
                  QString::fromUtf8(QJsonDocument(sheet.subjects).toJson(QJsonDocument::Compact)),
                  dateTime(dayAfter(term.closeDate, 3), 10) });
        }
    }
}

void DemoActivitySeeder::addNotices()
{
    // One notice to insert. The date is the day it was created, and the hour is set to 9 for all
    // of them.
    struct Notice
    {
        QString header;
        QString message;
        QString type;
        QString status;
        QString date;
    };
    // Covers each audience the demo shows, from the whole school to a single class, and one
    // inactive notice. The dates in the messages agree with addCalendar, as with the break of 12
    // to 16 February, so change both together.
    const QList<Notice> notices = {
        { u"Second Term Resumption"_s,
          u"School resumes for the second term on Monday, 5 January 2026.\nAll students should be in full uniform."_s,
          u"school-to-both"_s, u"active"_s, u"2025-12-15"_s },
        { u"Mid-Term Break"_s,
          u"The mid-term break runs from 12 to 16 February 2026. Classes resume on 17 February."_s,
          u"school-to-both"_s, u"active"_s, u"2026-02-02"_s },
        { u"Staff Meeting"_s,
          u"All teaching staff are to attend a meeting in the staff room on Friday at 2 pm."_s,
          u"school-to-teachers"_s, u"active"_s, u"2026-01-07"_s },
        { u"Continuous Assessment Deadline"_s,
          u"First CA scores must be entered on the portal by 13 February 2026."_s, u"school-to-teachers"_s,
          u"active"_s, u"2026-01-20"_s },
        { u"Inter-House Sports"_s,
          u"Students should bring their house sportswear on Thursday for rehearsals."_s,
          u"school-to-students"_s, u"active"_s, u"2026-01-26"_s },
        { u"JSS 1 A Assignment"_s, u"Complete exercise 4b in the Mathematics textbook before Monday."_s,
          u"teacher-to-students"_s, u"active"_s, u"2026-01-28"_s },
        { u"Old Uniform Policy"_s, u"This notice has been withdrawn."_s, u"school-to-both"_s, u"inactive"_s,
          u"2025-10-02"_s },
        { u"Platform Maintenance"_s,
          u"The Quillory service will be briefly unavailable on Sunday from 1 am to 3 am."_s,
          u"admin-to-schools"_s, u"active"_s, u"2026-01-10"_s },
    };
    // The id of the first class whose form master is the demo teacher, or an empty text if there
    // is none. The class teacher's notice is aimed at this class.
    const QString firstJssArm = [&] {
        for (const DemoSchool::SchoolClass &schoolClass : m_school.classes) {
            if (schoolClass.formMasterId == m_school.teacherId)
                return schoolClass.id;
        }
        return QString();
    }();
    for (const Notice &notice : notices) {
        const bool broadcast = notice.type == u"teacher-to-students"_s;
        const QString id = m_random.recordId();
        // Only the class teacher's notice names a target class; the others store NULL there. The
        // sender shown follows from the type in the same way, with the school's admin as the
        // default.
        m_database.execute("INSERT INTO notifications (id, school_id, header, message, notification_type, "
                           "target_class_id, status, sender, file_url, created_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)",
                           { id, m_school.id, notice.header, notice.message, notice.type,
                             broadcast ? SqlValue(firstJssArm) : SqlValue(nullptr), notice.status,
                             broadcast                                  ? u"Class Teacher"_s
                                 : notice.type == u"admin-to-schools"_s ? u"Quillory"_s
                                                                        : u"School Admin"_s,
                             dateTime(notice.date, 9) });
        // The demo teacher's broadcasts are theirs to change.
        if (broadcast)
            m_database.execute("INSERT INTO notice_authors (notice_id, staff_id) VALUES (?, ?)",
                               { id, m_school.teacherId });
    }
}

void DemoActivitySeeder::addComplaints()
{
    // A complaint with its replies in the order they were written. addComplaints works out the
    // dates, so none are held here.
    struct Ticket
    {
        QString subject;
        QString message;
        QString type;
        QString status;
        QString senderId;
        QStringList replies;
    };
    // The senders are real staff of the demo school: the teacher, the principal and the finance
    // officer. The list has both statuses for both complaint types, and one complaint with no
    // reply.
    const QList<Ticket> tickets = {
        { u"Leaking roof in JSS 2 B"_s,
          u"Water drips onto the desks whenever it rains."_s,
          u"staff-to-school"_s,
          u"resolved"_s,
          m_school.teacherId,
          { u"The roofer has fixed it. Thank you for reporting."_s } },
        { u"Projector not working"_s,
          u"The projector in the ICT room does not power on."_s,
          u"staff-to-school"_s,
          u"pending"_s,
          m_school.teacherId,
          {} },
        { u"Result PDF layout"_s,
          u"The school logo is cut off on printed report cards."_s,
          u"school-to-admin"_s,
          u"pending"_s,
          m_school.principalId,
          { u"We are looking into it and will update you shortly."_s } },
        { u"Payment not reflecting"_s,
          u"A parent paid online but the payment shows as pending."_s,
          u"school-to-admin"_s,
          u"resolved"_s,
          m_school.financeOfficerId,
          { u"The payment was confirmed by the gateway."_s, u"Thanks, it now shows as successful."_s } },
    };
    int day = 0;
    for (const Ticket &ticket : tickets) {
        const QString id = m_random.recordId();
        // The counter grows inside the call, so complaints are three days apart and the first is
        // already moved on: 11, 14, 17 and 20 January.
        const QString raised = dayAfter(u"2026-01-08"_s, day += 3);
        m_database.execute(
            "INSERT INTO complaints (id, school_id, subject, message, complain_type, sender_id, status, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            { id, m_school.id, ticket.subject, ticket.message, ticket.type, ticket.senderId, ticket.status,
              dateTime(raised, 10) });
        // Replies alternate, starting with the admin, and come at noon one day apart. The
        // complaint of 20 January is answered by the admin on the 21st and by staff on the 22nd.
        for (int r = 0; r < ticket.replies.size(); ++r) {
            m_database.execute(
                "INSERT INTO complaint_replies (id, complaint_id, message, sender_model, created_at) "
                "VALUES (?, ?, ?, ?, ?)",
                { m_random.recordId(), id, ticket.replies.at(r), r % 2 == 0 ? u"admin"_s : u"staff"_s,
                  dateTime(dayAfter(raised, r + 1), 12) });
        }
    }
}

void DemoActivitySeeder::addCalendar()
{
    // An empty end marks an event of a single day.
    struct Event
    {
        QString title;
        QString category;
        QString start;
        QString end;
    };
    // The order here is not strictly by date: the career day of 6 March comes after the exams of
    // 16 March.
    const QList<Event> events = {
        { u"First term begins"_s, u"event"_s, u"2025-09-08"_s, QString() },
        { u"Independence Day"_s, u"holiday"_s, u"2025-10-01"_s, QString() },
        { u"First term examinations"_s, u"exam"_s, u"2025-11-24"_s, u"2025-12-05"_s },
        { u"Christmas break"_s, u"holiday"_s, u"2025-12-13"_s, u"2026-01-04"_s },
        { u"Second term begins"_s, u"event"_s, u"2026-01-05"_s, QString() },
        { u"PTA general meeting"_s, u"meeting"_s, u"2026-01-31"_s, QString() },
        { u"Mid-term break"_s, u"holiday"_s, u"2026-02-12"_s, u"2026-02-16"_s },
        { u"Inter-house sports"_s, u"event"_s, u"2026-02-27"_s, QString() },
        { u"Second term examinations"_s, u"exam"_s, u"2026-03-16"_s, u"2026-03-27"_s },
        { u"Career day"_s, u"other"_s, u"2026-03-06"_s, QString() },
    };
    for (const Event &event : events) {
        // A missing end date is stored as NULL, not as an empty text. All events carry the
        // principal as creator and one fixed creation time, before the school year begins.
        m_database.execute(
            "INSERT INTO calendar_events (id, school_id, title, description, category, start_date, "
            "end_date, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { m_random.recordId(), m_school.id, event.title, QString(), event.category, event.start,
              event.end.isEmpty() ? SqlValue(nullptr) : SqlValue(event.end), m_school.principalId,
              u"2025-08-28T10:00:00.000Z"_s });
    }
}

void DemoActivitySeeder::addAttendance()
{
    // The order matters, because the draw below picks a status by its index.
    const QStringList statuses = { u"present"_s, u"late"_s, u"absent"_s, u"excused"_s };
    for (int c = 0; c < m_school.classes.size(); ++c) {
        const DemoSchool::SchoolClass &schoolClass = m_school.classes.at(c);
        // Marks are made just for classes whose form master is the demo teacher; the other classes
        // have no attendance.
        if (schoolClass.formMasterId != m_school.teacherId)
            continue;
        // Monday to Friday of the second week of term.
        for (const QString &date :
             { u"2026-01-12"_s, u"2026-01-13"_s, u"2026-01-14"_s, u"2026-01-15"_s, u"2026-01-16"_s }) {
            for (const DemoSchool::Student &student : m_school.students) {
                if (student.schoolClass != c || !student.active)
                    continue;
                // The limits split a draw from 0 to 99 into 85 present, 7 late, 5 absent and 3
                // excused. A draw of 90 is late, and 97 is excused.
                const int roll = m_random.between(0, 99);
                const QString &status = statuses.at(roll < 85 ? 0 : roll < 92 ? 1 : roll < 97 ? 2 : 3);
                m_database.execute(
                    "INSERT INTO attendance_marks (school_id, class_id, student_id, date, status) "
                    "VALUES (?, ?, ?, ?, ?)",
                    { m_school.id, schoolClass.id, student.id, date, status });
            }
        }
    }
}
