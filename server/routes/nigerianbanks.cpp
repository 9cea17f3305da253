/*
 * Finds the code of a bank by its name in a fixed table in memory. codeOf() goes through the list
 * that banks() returns and stops at the first match.
 */
#include "routes/nigerianbanks.h"

#include <QList>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Bank
{
    QString name;
    // Kept as text because leading zeros matter and lengths differ, as in 044 and 00103.
    QString code;
};

const QList<Bank> &banks()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. C++ initialises it once even when several threads arrive together.
    static const QList<Bank> all = {
        { u"Access Bank"_s, u"044"_s },
        { u"Citibank Nigeria"_s, u"023"_s },
        { u"Ecobank Nigeria"_s, u"050"_s },
        { u"Fidelity Bank"_s, u"070"_s },
        { u"First Bank of Nigeria"_s, u"011"_s },
        { u"First City Monument Bank"_s, u"214"_s },
        { u"Globus Bank"_s, u"00103"_s },
        { u"Guaranty Trust Bank"_s, u"058"_s },
        { u"Jaiz Bank"_s, u"301"_s },
        { u"Keystone Bank"_s, u"082"_s },
        { u"Kuda Microfinance Bank"_s, u"50211"_s },
        { u"Lotus Bank"_s, u"303"_s },
        { u"Moniepoint Microfinance Bank"_s, u"50515"_s },
        { u"Optimus Bank"_s, u"107"_s },
        { u"Parallex Bank"_s, u"104"_s },
        { u"Polaris Bank"_s, u"076"_s },
        { u"PremiumTrust Bank"_s, u"105"_s },
        { u"Providus Bank"_s, u"101"_s },
        { u"Signature Bank"_s, u"106"_s },
        { u"Stanbic IBTC Bank"_s, u"221"_s },
        { u"Standard Chartered Bank"_s, u"068"_s },
        { u"Sterling Bank"_s, u"232"_s },
        { u"SunTrust Bank"_s, u"100"_s },
        { u"TAJ Bank"_s, u"302"_s },
        { u"Titan Trust Bank"_s, u"102"_s },
        { u"Union Bank of Nigeria"_s, u"032"_s },
        { u"United Bank for Africa"_s, u"033"_s },
        { u"Unity Bank"_s, u"215"_s },
        { u"Wema Bank"_s, u"035"_s },
        { u"Zenith Bank"_s, u"057"_s },
    };
    return all;
}

} // namespace

namespace NigerianBanks {

std::optional<QString> codeOf(const QString &name)
{
    for (const Bank &bank : banks()) {
        // The whole name has to match apart from letter case: "zenith bank" gives 057, while
        // "Zenith" or a name with a trailing space finds nothing.
        if (bank.name.compare(name, Qt::CaseInsensitive) == 0)
            return bank.code;
    }
    return std::nullopt;
}

} // namespace NigerianBanks
