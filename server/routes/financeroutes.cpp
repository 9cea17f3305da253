#include "routes/financeroutes.h"

#include "http/router.h"
#include "routes/recordlookup.h"
#include "routes/schoollist.h"
#include "storage/database.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList MoneyReaders = Roles::heads() + QStringList { u"finance-officer"_s };

// The client reads this list under "schoolFeess", spelled with a double s.
const SchoolList FeeSchedules {
    u"schoolFeess"_s, 100, "school_fees",
    "SELECT f.id, f.session_id, f.term_id, f.section_id, f.amount, f.late_fees, f.open_date, f.close_date, "
    "f.status, "
    "f.created_at FROM school_fees f JOIN terms t ON t.id = f.term_id JOIN sections s ON s.id = f.section_id "
    "WHERE f.school_id = ? ORDER BY t.open_date DESC, s.rowid",
    [](const Statement &row, RecordLookup &lookup) {
        return QJsonObject { { u"_id"_s, row.text(0) },
                             { u"session"_s, lookup.session(row.text(1)) },
                             { u"term"_s, lookup.term(row.text(2)) },
                             { u"section"_s, lookup.section(row.text(3)) },
                             { u"amount"_s, row.integer(4) },
                             { u"lateFees"_s, row.integer(5) },
                             { u"openDate"_s, row.text(6) },
                             { u"closeDate"_s, row.text(7) },
                             { u"status"_s, row.text(8) },
                             { u"createdAt"_s, row.text(9) } };
    }
};

const SchoolList Transactions {
    u"data"_s, 200, "payments",
    "SELECT p.id, p.reference, p.amount, p.status, p.created_at, s.id, s.first_name, s.middle_name, "
    "s.last_name, "
    "s.registration_number, s.class_id, f.id, f.section_id, f.term_id, f.session_id, f.amount "
    "FROM payments p JOIN students s ON s.id = p.student_id JOIN school_fees f ON f.id = p.school_fees_id "
    "WHERE p.school_id = ? ORDER BY p.created_at DESC, p.id",
    [](const Statement &row, RecordLookup &lookup) {
        const QJsonObject student { { u"_id"_s, row.text(5) },
                                    { u"firstName"_s, row.text(6) },
                                    { u"middleName"_s, row.text(7) },
                                    { u"lastName"_s, row.text(8) },
                                    { u"registrationNumber"_s, row.text(9) },
                                    { u"class"_s, lookup.schoolClass(row.text(10)) } };
        const QJsonObject schedule { { u"_id"_s, row.text(11) },
                                     { u"section"_s, lookup.section(row.text(12)) },
                                     { u"term"_s, lookup.term(row.text(13)) },
                                     { u"session"_s, lookup.session(row.text(14)) },
                                     { u"amount"_s, row.integer(15) } };
        return QJsonObject { { u"_id"_s, row.text(0) },       { u"reference"_s, row.text(1) },
                             { u"amount"_s, row.integer(2) }, { u"status"_s, row.text(3) },
                             { u"createdAt"_s, row.text(4) }, { u"studentId"_s, student },
                             { u"schoolFeesId"_s, schedule } };
    }
};

const SchoolList Expenses {
    u"expenses"_s, 200, "expenses",
    "SELECT id, reason, amount_spent, section_id, term_id, session_id, status, note, created_by, "
    "approved_by, "
    "rejected_by, created_at FROM expenses WHERE school_id = ? ORDER BY created_at DESC, id",
    [](const Statement &row, RecordLookup &lookup) {
        return QJsonObject { { u"_id"_s, row.text(0) },
                             { u"reason"_s, row.text(1) },
                             { u"amountSpent"_s, row.integer(2) },
                             { u"section"_s, lookup.section(row.text(3)) },
                             { u"term"_s, lookup.term(row.text(4)) },
                             { u"session"_s, lookup.session(row.text(5)) },
                             { u"status"_s, row.text(6) },
                             { u"note"_s, row.text(7) },
                             { u"createdBy"_s, lookup.staff(row.text(8)) },
                             { u"approvedBy"_s, lookup.staff(row.text(9)) },
                             { u"rejectedBy"_s, lookup.staff(row.text(10)) },
                             { u"createdAt"_s, row.text(11) } };
    }
};

} // namespace

void registerFinanceRoutes(Router &router)
{
    router.get("/schoolfees", Access::onlyRoles(MoneyReaders).sameReplyForTheSchool(), FeeSchedules);
    router.get("/payment/get-all-school-fees-transaction",
               Access::onlyRoles(MoneyReaders).sameReplyForTheSchool(), Transactions);
    router.get("/expenses", Access::onlyRoles(MoneyReaders).sameReplyForTheSchool(), Expenses);
}
