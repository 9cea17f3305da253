/*
 * Registers two bank accounts for the school, one with automatic settlement and one without. It
 * needs the school's id, initials and director from DemoStructureSeeder.
 */
#include "seed/demosettlementseeder.h"

#include "seed/demoschool.h"
#include "seed/seedrandom.h"
#include "storage/database.h"

using namespace Qt::Literals::StringLiterals;

namespace DemoSettlementSeeder {

void seed(Database &database, SeedRandom &random, const DemoSchool &school)
{
    struct Account
    {
        QString bankName;
        QString bankCode;
        bool autoSettlement;
    };
    const Account accounts[]
        = { { u"Guaranty Trust Bank"_s, u"058"_s, true }, { u"Zenith Bank"_s, u"057"_s, false } };
    int day = 1;
    for (const Account &account : accounts) {
        // Two draws of five and four digits after a leading 0 give a ten-digit number, kept as
        // text so that the zero survives.
        const QString number = u"0%1%2"_s.arg(random.between(10000, 99999)).arg(random.between(1000, 9999));
        // The day is padded to two digits and moves on with each account, giving 2025-08-01 and
        // 2025-08-02, so the creation times differ.
        database.execute("INSERT INTO bank_accounts (id, school_id, bank_name, bank_code, account_number, "
                         "account_name, auto_settlement, created_by, created_at) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         { random.recordId(), school.id, account.bankName, account.bankCode, number,
                           school.initials + u" School Fees Account"_s,
                           qint64(account.autoSettlement ? 1 : 0), school.directorId,
                           u"2025-08-%1T09:00:00.000Z"_s.arg(day++, 2, 10, QChar(u'0')) });
    }
}

} // namespace DemoSettlementSeeder
