/*
 * Fills the fee, payment, expense and store tables of a school whose frame already exists. The
 * school's terms, sections, classes and students are read from the DemoSchool, and every row is
 * written through the one database handle. Fee schedules come first because each payment row needs
 * the id of the schedule it pays. Expenses and stock stand apart from them, but all parts draw
 * from the same random source, so adding, dropping or moving a draw changes the records written
 * after it, those of later seeders included.
 */
#include "seed/demofinanceseeder.h"

#include "seed/demodates.h"
#include "seed/seedrandom.h"
#include "storage/database.h"

#include <QJsonObject>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Zero is tested first, so an item with nothing left is out of stock whatever its threshold. A
// quantity equal to the threshold already counts as low: with threshold 20, 20 gives low_stock and
// 21 gives in_stock.
QString stockStatus(int quantity, int threshold)
{
    if (quantity == 0)
        return u"out_of_stock"_s;
    return quantity <= threshold ? u"low_stock"_s : u"in_stock"_s;
}

} // namespace

// Keeps references to the database, the random source and the school, so all three must outlive
// the seeder. With extraPayments at zero the additional payment loop in addFees() does not run.
DemoFinanceSeeder::DemoFinanceSeeder(Database &database, SeedRandom &random, const DemoSchool &school,
                                     int extraPayments)
    : m_database(database)
    , m_random(random)
    , m_school(school)
    , m_extraPayments(extraPayments)
{ }

void DemoFinanceSeeder::seed()
{
    addFees();
    addExpenses();
    addInventory();
}

// Works in three passes: one schedule per term and section, then at most one payment per student
// for each of the first two terms, then the extra payments. The ids kept in the first pass link
// the payments of the other two to their schedules.
void DemoFinanceSeeder::addFees()
{
    // Indexed by section, in the order of sectionIds, so the school may have at most four
    // sections. Payments reuse the same figure, which keeps each one equal to the amount of its
    // schedule.
    const int amounts[] = { 85000, 120000, 150000, 175000 };
    QList<QList<QString>> schedules; // [term][section]
    for (const QString &name : { u"1st"_s, u"2nd"_s, u"3rd"_s }) {
        const DemoSchool::Term &term = m_school.termOfCurrentSession(name);
        QList<QString> bySection;
        for (int section = 0; section < m_school.sectionIds.size(); ++section) {
            const QString id = m_random.recordId();
            // The dates hang on the term's opening day. For a term opening on 2025-09-15 the
            // schedule is created on 2025-08-25, opens on 2025-09-01 and closes on 2025-10-13.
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
    // Only the first two terms are covered here; the third term has schedules, but its payments
    // can come only from the extra loop below.
    for (int t = 0; t < 2; ++t) {
        const DemoSchool::Term &term = m_school.termOfCurrentSession(t == 0 ? u"1st"_s : u"2nd"_s);
        for (const DemoSchool::Student &student : m_school.students) {
            const int section = m_school.classes.at(student.schoolClass).section;
            QString status;
            // The second draw is made only when the first fails. For the first term that gives
            // about 86% successful, 2.8% pending or cancelled, and 11.2% with no status; for the
            // second term about 45%, 11% and 44%.
            if (m_random.chance(paidShare[t]))
                status = u"successful"_s;
            else if (m_random.chance(0.2))
                status = m_random.chance(0.7) ? u"pending"_s : u"cancelled"_s;
            // No status means the student has not tried to pay, so no row is written.
            if (status.isEmpty())
                continue;
            addPayment(student.id, schedules.at(t).at(section), amounts[section], status,
                       dateTime(dayAfter(term.openDate, m_random.between(-12, 25)), m_random.between(8, 19)));
        }
    }
    // The larger school's history: every student paying each term again and again, most of it gone through.
    const qsizetype students = m_school.students.size();
    // The check on students also guards the remainder and the division below against a school
    // without students.
    for (int index = 0; index < m_extraPayments && students > 0; ++index) {
        const DemoSchool::Student &student = m_school.students.at(index % students);
        // One full pass over the students stays in one term, then the next pass moves on,
        // returning to the first term after the third. With 200 students, index 450 is student 50
        // in the third term, and index 600 starts again with student 0 in the first.
        const int t = int(index / students) % 3;
        const DemoSchool::Term &term
            = m_school.termOfCurrentSession(QStringList { u"1st"_s, u"2nd"_s, u"3rd"_s }.at(t));
        const int section = m_school.classes.at(student.schoolClass).section;
        // Unlike the loop above, each turn writes a payment: about 88% successful, 8.4% pending
        // and 3.6% cancelled.
        const QString status = m_random.chance(0.88) ? u"successful"_s
            : m_random.chance(0.7)                   ? u"pending"_s
                                                     : u"cancelled"_s;
        addPayment(student.id, schedules.at(t).at(section), amounts[section], status,
                   dateTime(dayAfter(term.openDate, m_random.between(-12, 60)), m_random.between(8, 19)));
    }
}

// The amount is stored as given and not checked against the schedule, so the caller must pass a
// schedule and an amount of the same section.
void DemoFinanceSeeder::addPayment(const QString &studentId, const QString &scheduleId, qint64 amount,
                                   const QString &status, const QString &createdAt)
{
    m_database.execute("INSERT INTO payments (id, school_id, reference, student_id, school_fees_id, amount, "
                       "status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       { m_random.recordId(), m_school.id, u"PSK-"_s + m_random.hexDigits(12).toUpper(),
                         studentId, scheduleId, amount, status, createdAt });
}

void DemoFinanceSeeder::addExpenses()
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
    // The first 13 expenses fall in the first term and the other 11 in the second.
    for (int i = 0; i < 24; ++i) {
        const bool firstTerm = i < 13;
        const DemoSchool::Term &term = m_school.termOfCurrentSession(firstTerm ? u"1st"_s : u"2nd"_s);
        QString status = u"approved"_s;
        // First-term expenses are never pending, and for them this draw is skipped altogether. In
        // the second term about 45% are pending; the 12% chance of rejection applies only to the
        // rest, so about 6.6% are rejected and 48.4% approved.
        if (!firstTerm && m_random.chance(0.45))
            status = u"pending"_s;
        else if (m_random.chance(0.12))
            status = u"rejected"_s;
        const QString note = status == u"approved"_s ? u"Approved within budget."_s
            : status == u"rejected"_s                ? u"Please get two more quotations."_s
                                                     : QString();
        // The status decides the columns that go with it: an approved row names the director, a
        // rejected one the principal, and a pending one has null for both as well as for its note.
        // The section is picked at random, so the school needs at least one.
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

// For an item in use, the stored quantity is its opening stock less its issues. The issues are
// therefore drawn first, held in a list, and written as movements once the item row they refer to
// is in place.
void DemoFinanceSeeder::addInventory()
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
        // A threshold of zero marks the item as disposed of: it gets no issues, and its row is
        // written with quantity 0 and its own status instead of one from stockStatus().
        const bool disposed = item.threshold == 0;
        // The opening stock starts above the threshold, so only issues can bring an item down to
        // low or out of stock. A threshold of 20 gives 25 to 90.
        const int stocked = m_random.between(item.threshold + 5, item.threshold * 4 + 10);
        int quantity = stocked;
        QList<QJsonObject> issues;
        const int issueCount = disposed ? 0 : m_random.between(0, 3);
        for (int i = 0; i < issueCount && quantity > 0; ++i) {
            // The cap keeps the quantity from going below zero. From a stock of 25 one issue takes
            // at most 13; after 13, a second draw of 13 is cut to the 12 left, and the loop ends
            // with the item out of stock.
            const int taken = std::min(quantity, m_random.between(1, stocked / 2 + 1));
            quantity -= taken;
            const auto &schoolClass
                = m_school.classes.at(m_random.between(0, int(m_school.classes.size()) - 1));
            // Each issue has its own window of days, 0 to 15, 20 to 35 and 40 to 55 after the
            // start date, so the issues of an item run in date order and all follow its opening
            // stock.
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
