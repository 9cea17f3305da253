#include "seed/demoactivityseeder.h"

#include "seed/demonames.h"
#include "seed/seedrandom.h"
#include "storage/database.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Band
{
    double minScore;
    const char *grade;
};
// The standard grading scale the demo school keeps.
constexpr Band Grades[] = { { 70, "A" }, { 60, "B" }, { 50, "C" }, { 45, "D" }, { 40, "E" }, { 0, "F" } };

QString gradeOf(double total)
{
    for (const Band &band : Grades) {
        if (total >= band.minScore)
            return QString::fromLatin1(band.grade);
    }
    return u"F"_s;
}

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

QString stockStatus(int quantity, int threshold)
{
    if (quantity == 0)
        return u"out_of_stock"_s;
    return quantity <= threshold ? u"low_stock"_s : u"in_stock"_s;
}

QString dateTime(const QString &date, int hour)
{
    return u"%1T%2:00:00.000Z"_s.arg(date).arg(hour, 2, 10, QLatin1Char('0'));
}

QString dayAfter(const QString &date, int days)
{
    return QDate::fromString(date, Qt::ISODate).addDays(days).toString(Qt::ISODate);
}

} // namespace

DemoActivitySeeder::DemoActivitySeeder(Database &database, SeedRandom &random, const DemoSchool &school)
    : m_database(database)
    , m_random(random)
    , m_school(school)
{ }

void DemoActivitySeeder::seed()
{
    addExamSettings();
    addResults();
    addFees();
    addExpenses();
    addInventory();
    addNotices();
    addComplaints();
    addCalendar();
    addAttendance();
}

const DemoSchool::Term &DemoActivitySeeder::currentSessionTerm(const QString &term) const
{
    const QString session = m_school.sessionIds.last();
    return *std::find_if(m_school.terms.cbegin(), m_school.terms.cend(),
                         [&](const DemoSchool::Term &candidate) {
                             return candidate.sessionId == session && candidate.term == term;
                         });
}

void DemoActivitySeeder::addExamSettings()
{
    for (const QString &name : { u"1st"_s, u"2nd"_s }) {
        const DemoSchool::Term &term = currentSessionTerm(name);
        const bool current = term.id == m_school.currentTermId;
        m_database.execute(
            "INSERT INTO exam_settings (id, school_id, session_id, term_id, ca_open, ca_close, "
            "ca_is_open, exam_open, exam_close, exam_is_open) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { m_random.recordId(), m_school.id, term.sessionId, term.id, dateTime(term.openDate, 8),
              dateTime(dayAfter(term.openDate, 56), 17), qint64(current ? 1 : 0),
              dateTime(dayAfter(term.closeDate, -21), 8), dateTime(dayAfter(term.closeDate, -7), 17),
              qint64(0) });
    }
}

void DemoActivitySeeder::addResults()
{
    const DemoSchool::Term &term = currentSessionTerm(u"1st"_s);
    int reference = 0;
    for (int c = 0; c < m_school.classes.size(); ++c) {
        const DemoSchool::SchoolClass &schoolClass = m_school.classes.at(c);
        if (schoolClass.section < 2)
            continue;
        struct Sheet
        {
            QString studentId;
            QJsonArray subjects;
            double total = 0;
        };
        QList<Sheet> sheets;
        for (const DemoSchool::Student &student : m_school.students) {
            if (student.schoolClass != c || !student.active)
                continue;
            Sheet sheet { student.id, {}, 0 };
            const int ability = m_random.between(-12, 12);
            for (const QString &subject : m_school.subjectNames.at(schoolClass.section)) {
                const int firstCa = std::clamp(m_random.between(8, 18) + ability / 4, 0, 20);
                const int secondCa = std::clamp(m_random.between(8, 18) + ability / 4, 0, 20);
                const int exam = std::clamp(m_random.between(22, 50) + ability, 0, 60);
                const int total = firstCa + secondCa + exam;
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
        std::stable_sort(sheets.begin(), sheets.end(),
                         [](const Sheet &a, const Sheet &b) { return a.total > b.total; });
        for (int position = 0; position < sheets.size(); ++position) {
            const Sheet &sheet = sheets.at(position);
            const double average = std::round(sheet.total / double(sheet.subjects.size()) * 100) / 100;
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

void DemoActivitySeeder::addFees()
{
    const int amounts[] = { 85000, 120000, 150000, 175000 };
    QList<QList<QString>> schedules; // [term][section]
    for (const QString &name : { u"1st"_s, u"2nd"_s, u"3rd"_s }) {
        const DemoSchool::Term &term = currentSessionTerm(name);
        QList<QString> bySection;
        for (int section = 0; section < m_school.sectionIds.size(); ++section) {
            const QString id = m_random.recordId();
            m_database.execute(
                "INSERT INTO school_fees (id, school_id, session_id, term_id, section_id, amount, "
                "late_fees, open_date, close_date, status, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, 5000, ?, ?, 'active', ?)",
                { id, m_school.id, term.sessionId, term.id, m_school.sectionIds.at(section),
                  qint64(amounts[section]), dateTime(dayAfter(term.openDate, -14), 0),
                  dateTime(dayAfter(term.openDate, 28), 0), dateTime(dayAfter(term.openDate, -21), 9) });
            bySection.append(id);
        }
        schedules.append(bySection);
    }
    // Nearly everybody has paid for the first term; the second term's payments are coming in.
    const double paidShare[] = { 0.86, 0.45 };
    for (int t = 0; t < 2; ++t) {
        const DemoSchool::Term &term = currentSessionTerm(t == 0 ? u"1st"_s : u"2nd"_s);
        for (const DemoSchool::Student &student : m_school.students) {
            const int section = m_school.classes.at(student.schoolClass).section;
            QString status;
            if (m_random.chance(paidShare[t]))
                status = u"successful"_s;
            else if (m_random.chance(0.2))
                status = m_random.chance(0.7) ? u"pending"_s : u"cancelled"_s;
            if (status.isEmpty())
                continue;
            m_database.execute(
                "INSERT INTO payments (id, school_id, reference, student_id, school_fees_id, amount, "
                "status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                { m_random.recordId(), m_school.id, u"PSK-"_s + m_random.hexDigits(12).toUpper(), student.id,
                  schedules.at(t).at(section), qint64(amounts[section]), status,
                  dateTime(dayAfter(term.openDate, m_random.between(-12, 25)), m_random.between(8, 19)) });
        }
    }
}

void DemoActivitySeeder::addExpenses()
{
    const QStringList reasons = { u"Generator fuel (diesel)"_s,
                                  u"Science laboratory reagents"_s,
                                  u"Repair of classroom roof"_s,
                                  u"Inter-house sports equipment"_s,
                                  u"Printing of examination papers"_s,
                                  u"Staff development workshop"_s,
                                  u"Borehole pump maintenance"_s,
                                  u"Library books restock"_s,
                                  u"School bus servicing"_s,
                                  u"Cleaning and sanitation supplies"_s,
                                  u"Electricity bill (prepaid units)"_s,
                                  u"Computer laboratory internet"_s };
    for (int i = 0; i < 24; ++i) {
        const bool firstTerm = i < 13;
        const DemoSchool::Term &term = currentSessionTerm(firstTerm ? u"1st"_s : u"2nd"_s);
        QString status = u"approved"_s;
        if (!firstTerm && m_random.chance(0.45))
            status = u"pending"_s;
        else if (m_random.chance(0.12))
            status = u"rejected"_s;
        const QString note = status == u"approved"_s ? u"Approved within budget."_s
            : status == u"rejected"_s                ? u"Please get two more quotations."_s
                                                     : QString();
        m_database.execute(
            "INSERT INTO expenses (id, school_id, reason, amount_spent, section_id, term_id, session_id, "
            "status, note, "
            "created_by, approved_by, rejected_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?)",
            { m_random.recordId(), m_school.id, m_random.pick(reasons),
              qint64(m_random.between(15, 600) * 1000),
              m_school.sectionIds.at(m_random.between(0, int(m_school.sectionIds.size()) - 1)), term.id,
              term.sessionId, status, note.isEmpty() ? SqlValue(nullptr) : SqlValue(note),
              m_school.financeOfficerId,
              status == u"approved"_s ? SqlValue(m_school.directorId) : SqlValue(nullptr),
              status == u"rejected"_s ? SqlValue(m_school.principalId) : SqlValue(nullptr),
              dateTime(dayAfter(term.openDate, m_random.between(0, 60)), m_random.between(8, 16)) });
    }
}

void DemoActivitySeeder::addInventory()
{
    struct Item
    {
        QString name;
        QString category;
        QString unit;
        int unitCost;
        int threshold;
    };
    const QList<Item> items = {
        { u"New General Mathematics for JSS 1"_s, u"Textbooks"_s, u"copies"_s, 4500, 20 },
        { u"Oxford English for SSS"_s, u"Textbooks"_s, u"copies"_s, 5200, 15 },
        { u"Student desk and chair"_s, u"Classroom Furniture"_s, u"sets"_s, 38000, 10 },
        { u"Whiteboard (4 x 8 ft)"_s, u"Classroom Furniture"_s, u"units"_s, 27000, 2 },
        { u"Bunsen burner"_s, u"Laboratory & Science"_s, u"units"_s, 9500, 5 },
        { u"Microscope"_s, u"Laboratory & Science"_s, u"units"_s, 65000, 3 },
        { u"Desktop computer"_s, u"IT & Electronics"_s, u"units"_s, 280000, 4 },
        { u"Projector"_s, u"IT & Electronics"_s, u"units"_s, 210000, 1 },
        { u"Football"_s, u"Sports Equipment"_s, u"pcs"_s, 8500, 5 },
        { u"Relay baton set"_s, u"Sports Equipment"_s, u"sets"_s, 6000, 2 },
        { u"School uniform (junior)"_s, u"Uniforms & Apparel"_s, u"pcs"_s, 7500, 25 },
        { u"Sportswear (house colours)"_s, u"Uniforms & Apparel"_s, u"pcs"_s, 6500, 20 },
        { u"A4 paper (ream)"_s, u"Office & Stationery"_s, u"reams"_s, 4800, 30 },
        { u"Chalk (box)"_s, u"Office & Stationery"_s, u"boxes"_s, 1200, 40 },
        { u"Ceiling fan"_s, u"Facility & Maintenance"_s, u"units"_s, 32000, 3 },
        { u"Old photocopier"_s, u"Office & Stationery"_s, u"units"_s, 150000, 0 },
    };
    for (const Item &item : items) {
        const QString id = m_random.recordId();
        const bool disposed = item.threshold == 0;
        const int stocked = m_random.between(item.threshold + 5, item.threshold * 4 + 10);
        int quantity = stocked;
        QList<QJsonObject> issues;
        const int issueCount = disposed ? 0 : m_random.between(0, 3);
        for (int i = 0; i < issueCount && quantity > 0; ++i) {
            const int taken = std::min(quantity, m_random.between(1, stocked / 2 + 1));
            quantity -= taken;
            const auto &schoolClass
                = m_school.classes.at(m_random.between(0, int(m_school.classes.size()) - 1));
            issues.append(
                { { u"quantity"_s, taken },
                  { u"issuedTo"_s,
                    schoolClass.subclass.isEmpty() ? schoolClass.code
                                                   : schoolClass.code + u' ' + schoolClass.subclass },
                  { u"date"_s, dateTime(dayAfter(u"2025-09-15"_s, 20 * i + m_random.between(0, 15)), 11) } });
        }
        m_database.execute(
            "INSERT INTO inventory_items (id, school_id, item_name, category, quantity, min_threshold, "
            "unit, unit_cost, location, supplier, status, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { id, m_school.id, item.name, item.category, qint64(disposed ? 0 : quantity),
              qint64(item.threshold), item.unit, qint64(item.unitCost),
              m_random.pick({ u"Main store"_s, u"Admin block store"_s, u"Laboratory store"_s }),
              m_random.pick({ u"Learn Africa Plc"_s, u"Ola Furniture Works"_s, u"Computer Village Ikeja"_s,
                              u"Sports World Nigeria"_s }),
              disposed ? u"disposed"_s : stockStatus(quantity, item.threshold),
              u"2025-09-01T09:00:00.000Z"_s });
        m_database.execute(
            "INSERT INTO inventory_movements (id, item_id, type, quantity, issued_to, note, date) "
            "VALUES (?, ?, 'restock', ?, NULL, 'Opening stock', '2025-09-01T09:00:00.000Z')",
            { m_random.recordId(), id, qint64(stocked) });
        for (const QJsonObject &issue : issues) {
            m_database.execute(
                "INSERT INTO inventory_movements (id, item_id, type, quantity, issued_to, note, date) "
                "VALUES (?, ?, 'issue', ?, ?, 'Issued for class use', ?)",
                { m_random.recordId(), id, qint64(issue.value(u"quantity"_s).toInt()),
                  issue.value(u"issuedTo"_s).toString(), issue.value(u"date"_s).toString() });
        }
    }
}

void DemoActivitySeeder::addNotices()
{
    struct Notice
    {
        QString header;
        QString message;
        QString type;
        QString status;
        QString date;
    };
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
    const QString firstJssArm = [&] {
        for (const DemoSchool::SchoolClass &schoolClass : m_school.classes) {
            if (schoolClass.formMasterId == m_school.teacherId)
                return schoolClass.id;
        }
        return QString();
    }();
    for (const Notice &notice : notices) {
        const bool broadcast = notice.type == u"teacher-to-students"_s;
        m_database.execute("INSERT INTO notifications (id, school_id, header, message, notification_type, "
                           "target_class_id, status, sender, file_url, created_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)",
                           { m_random.recordId(), m_school.id, notice.header, notice.message, notice.type,
                             broadcast ? SqlValue(firstJssArm) : SqlValue(nullptr), notice.status,
                             broadcast                                  ? u"Class Teacher"_s
                                 : notice.type == u"admin-to-schools"_s ? u"Quillory"_s
                                                                        : u"School Admin"_s,
                             dateTime(notice.date, 9) });
    }
}

void DemoActivitySeeder::addComplaints()
{
    struct Ticket
    {
        QString subject;
        QString message;
        QString type;
        QString status;
        QString senderId;
        QStringList replies;
    };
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
        const QString raised = dayAfter(u"2026-01-08"_s, day += 3);
        m_database.execute(
            "INSERT INTO complaints (id, school_id, subject, message, complain_type, sender_id, status, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            { id, m_school.id, ticket.subject, ticket.message, ticket.type, ticket.senderId, ticket.status,
              dateTime(raised, 10) });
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
    struct Event
    {
        QString title;
        QString category;
        QString start;
        QString end;
    };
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
    const QStringList statuses = { u"present"_s, u"late"_s, u"absent"_s, u"excused"_s };
    for (int c = 0; c < m_school.classes.size(); ++c) {
        const DemoSchool::SchoolClass &schoolClass = m_school.classes.at(c);
        if (schoolClass.formMasterId != m_school.teacherId)
            continue;
        for (const QString &date :
             { u"2026-01-12"_s, u"2026-01-13"_s, u"2026-01-14"_s, u"2026-01-15"_s, u"2026-01-16"_s }) {
            for (const DemoSchool::Student &student : m_school.students) {
                if (student.schoolClass != c || !student.active)
                    continue;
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
