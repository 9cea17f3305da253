/*
 * Writes four demo campuses, a campus row for each student and staff member, and ninety activity
 * log entries. The campuses and the log draw from the one random source handed in, so adding,
 * removing or moving a draw changes the values that come after it. The school data must be filled
 * first, because the rows point at its student, staff and role ids.
 */
#include "seed/demoadminseeder.h"

#include "seed/demodates.h"
#include "seed/demonames.h"
#include "seed/seedrandom.h"
#include "storage/database.h"

using namespace Qt::Literals::StringLiterals;

DemoAdminSeeder::DemoAdminSeeder(Database &database, SeedRandom &random, const DemoSchool &school)
    : m_database(database)
    , m_random(random)
    , m_school(school)
{ }

void DemoAdminSeeder::seed()
{
    addBranches();
    addActivity();
}

void DemoAdminSeeder::addBranches()
{
    struct Campus
    {
        QString name;
        QString code;
        QString status;
        int town;
    };
    // The order matters: entry 0 becomes the main branch with the principal as its manager, and
    // the loops below pick campuses by position, drawing only 0, 1 or 2.
    const QList<Campus> campuses = {
        { u"Main Campus"_s, m_school.initials + u"-HQ"_s, u"active"_s, 0 },
        { u"Lekki Campus"_s, m_school.initials + u"-LEK"_s, u"active"_s, 1 },
        { u"Ibadan Campus"_s, m_school.initials + u"-IBD"_s, u"pending_verification"_s, 2 },
        { u"Abuja Annex"_s, m_school.initials + u"-ABJ"_s, u"inactive"_s, 3 },
    };
    QList<QString> ids;
    for (qsizetype index = 0; index < campuses.size(); ++index) {
        const Campus &campus = campuses.at(index);
        // The modulo keeps the lookup in range should the town list be shorter than the campus
        // list.
        const DemoNames::Town &town = DemoNames::Towns.at(campus.town % DemoNames::Towns.size());
        const QString id = m_random.recordId();
        ids.append(id);
        const QString slug = campus.code.toLower();
        // Campuses are dated nine days apart: index 0 on 2025-08-01, index 1 on 2025-08-10, index
        // 3 on 2025-08-28. The braces evaluate left to right, which fixes the order of the random
        // draws.
        m_database.execute(
            "INSERT INTO branches (id, school_id, branch_name, branch_code, address, city, state, lga, "
            "phone_number, email, description, status, is_main_branch, branch_manager_id, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { id, m_school.id, campus.name, campus.code,
              u"%1 %2"_s.arg(m_random.between(2, 120)).arg(m_random.pick(DemoNames::Streets)),
              QString::fromUtf8(town.city), QString::fromUtf8(town.state), QString::fromUtf8(town.lga),
              u"080%1"_s.arg(m_random.between(10000000, 99999999)), slug + u"@"_s + m_school.domain,
              QString(), campus.status, qint64(index == 0 ? 1 : 0),
              index == 0 ? SqlValue(m_school.principalId) : SqlValue(nullptr),
              dateTime(dayAfter(u"2025-08-01"_s, int(index) * 9), 9) });
    }
    // Most of the school is on the main campus; the newest campus has nobody yet.
    for (const DemoSchool::Student &student : m_school.students) {
        // The second draw happens only when the first one misses, so about 15% of the students go
        // to each of campuses 1 and 2.
        const int campus = m_random.chance(0.7) ? 0 : m_random.between(1, 2);
        m_database.execute("INSERT INTO branch_students (student_id, branch_id) VALUES (?, ?)",
                           { student.id, ids.at(campus) });
    }
    for (const QString &staffId : m_school.staffIds) {
        const int campus = m_random.chance(0.75) ? 0 : m_random.between(1, 2);
        m_database.execute("INSERT INTO branch_staff (staff_id, branch_id) VALUES (?, ?)",
                           { staffId, ids.at(campus) });
    }
}

void DemoAdminSeeder::addActivity()
{
    struct Action
    {
        QString module;
        QString action;
        QString details;
        // Stored as the status text success or failed, so it has to agree with what the details
        // say.
        bool succeeded;
    };
    const QList<Action> actions = {
        { u"auth"_s, u"LOGIN"_s, u"Signed in from 10.0.4.21."_s, true },
        { u"student"_s, u"CREATE"_s, u"Student enrolled: Chidera Okafor (JSS 1A)."_s, true },
        { u"fees"_s, u"CREATE"_s, u"School fees set for Senior Secondary, second term."_s, true },
        { u"school_fees_payment"_s, u"VERIFY"_s, u"Payment verified for Tobi Adeyemi."_s, true },
        { u"expense"_s, u"CREATE"_s, u"Expense recorded: diesel for the generator."_s, true },
        { u"expense"_s, u"APPROVE"_s, u"Refused (403): Your role does not allow you to do this."_s, false },
        { u"result"_s, u"GENERATE"_s, u"Results generated for JSS 2B, first term."_s, true },
        { u"class"_s, u"UPDATE"_s, u"Class teacher of SSS 1A changed."_s, true },
        { u"subject"_s, u"CREATE"_s, u"Subject added: Further Mathematics."_s, true },
        { u"auth"_s, u"LOGIN"_s, u"Failed sign-in: wrong password, from 10.0.4.37."_s, false },
        { u"staff"_s, u"UPDATE"_s, u"Staff record updated: phone number."_s, true },
        { u"school_settings"_s, u"UPDATE"_s, u"Grade bands changed."_s, true },
        { u"term"_s, u"UPDATE"_s, u"Second term made the active term."_s, true },
        { u"exam_settings"_s, u"UPDATE"_s, u"CA portal opened for the second term."_s, true },
        { u"session"_s, u"CREATE"_s, u"Refused (422): There is already a session named 2025/2026."_s, false },
        { u"complaint"_s, u"REPLY"_s, u"Reply posted."_s, true },
        { u"branch"_s, u"CREATE"_s, u"Campus added: Ibadan Campus."_s, true },
    };
    // The insert below picks from this list with the fixed range 0 to 3, so a change in the number
    // of actors needs a change there too.
    const QList<QString> actors
        = { m_school.directorId, m_school.principalId, m_school.financeOfficerId, m_school.teacherId };
    // Oldest first, a few entries a day over the weeks after the second term began.
    QString day = u"2026-01-05"_s;
    for (int entry = 0; entry < 90; ++entry) {
        // The day never goes back, and about seven entries in ten stay on the day of the one
        // before. Ninety entries at 0.3 times an average step of 1.5 days cover roughly 40 days,
        // to about the middle of February.
        if (m_random.chance(0.3))
            day = dayAfter(day, m_random.between(1, 2));
        const Action &action = actions.at(m_random.between(0, int(actions.size()) - 1));
        // Each part is padded to two digits, so 7, 5 and 9 give T07:05:09.000Z, the layout
        // dateTime() writes for whole hours.
        const QString time = u"%1T%2:%3:%4.000Z"_s.arg(day)
                                 .arg(m_random.between(7, 17), 2, 10, QLatin1Char('0'))
                                 .arg(m_random.between(0, 59), 2, 10, QLatin1Char('0'))
                                 .arg(m_random.between(0, 59), 2, 10, QLatin1Char('0'));
        m_database.execute(
            "INSERT INTO activity_logs (id, school_id, staff_id, module, action, details, status, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            { m_random.recordId(), m_school.id, actors.at(m_random.between(0, 3)), action.module,
              action.action, action.details, action.succeeded ? u"success"_s : u"failed"_s, time });
    }
}
