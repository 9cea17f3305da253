// Who may manage whom: every caller role against every target role, and what each may give.
#include "routes/staffrules.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each call takes the next number (staff-1, staff-2 and so on), so two members made here are never
// the same person and the rule against managing oneself stays out of the role tables. The braces
// put universal before permissions, the reverse of the parameters.
StaffRules::Member member(const QString &staffType, const QStringList &permissions = {},
                          bool universal = false)
{
    static int next = 0;
    return { u"staff-%1"_s.arg(++next), staffType, universal, permissions };
}

// A caller may act on the target: "+" yes, "-" no.
struct Row
{
    QString caller;
    QString allowed; // one mark per target role, in the order of Targets
};

// The position in this list gives each mark in managing_data() its meaning. A role added or moved
// here needs the same change in every row of marks.
const QStringList Targets = { u"director"_s,      u"principal"_s,    u"head-master"_s,     u"proprietor"_s,
                              u"admin-officer"_s, u"exam-officer"_s, u"finance-officer"_s, u"teacher"_s,
                              u"non-academic"_s,  u"librarian"_s,    u"counselor"_s,       u"chairman"_s };

} // namespace

Q_DECLARE_METATYPE(StaffRules::Member)

class StaffRulesTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void managing_data();
    void managing();
    void nobodyManagesThemselves();
    void directorIsNeverAssigned();
    void granting_data();
    void granting();
};

void StaffRulesTest::managing_data()
{
    QTest::addColumn<StaffRules::Member>("caller");
    QTest::addColumn<QString>("allowed");
    //                                                                       dir prin hm prop adm exa fin tea
    //                                                                       non lib cou cha
    QTest::newRow("universal director") << member(u"director"_s, {}, true) << u"++++++++++++"_s;
    // Without the universal flag a director loses just the first mark: another director is out of
    // reach.
    QTest::newRow("director") << member(u"director"_s) << u"-+++++++++++"_s;
    // Four refusals cover director to proprietor, seven permissions cover admin-officer to
    // counselor, and the chairman is refused again.
    QTest::newRow("principal") << member(u"principal"_s) << u"----+++++++-"_s;
    QTest::newRow("head-master") << member(u"head-master"_s) << u"----+++++++-"_s;
    // The three officer roles are refused as well, which leaves teacher, non-academic, librarian
    // and counselor.
    QTest::newRow("admin-officer") << member(u"admin-officer"_s) << u"-------++++-"_s;
    // Same marks as the admin officer's own row: the held permission counts as much as the staff
    // type.
    QTest::newRow("teacher with admin rights")
        << member(u"teacher"_s, { u"admin-officer"_s }) << u"-------++++-"_s;
    QTest::newRow("exam-officer") << member(u"exam-officer"_s) << u"------------"_s;
    QTest::newRow("teacher") << member(u"teacher"_s) << u"------------"_s;
    QTest::newRow("proprietor") << member(u"proprietor"_s) << u"------------"_s;
}

void StaffRulesTest::managing()
{
    QFETCH(StaffRules::Member, caller);
    QFETCH(QString, allowed);
    // Guards allowed.at(i) below against a row with too few marks, and catches one with too many.
    QCOMPARE(allowed.size(), Targets.size());
    for (qsizetype i = 0; i < Targets.size(); ++i) {
        const bool may = allowed.at(i) == u'+';
        // The rules answer with the text of a refusal, so an empty string means the action is
        // permitted.
        QVERIFY2(StaffRules::refusalToManage(caller, member(Targets.at(i))).isEmpty() == may,
                 qPrintable(u"%1 on %2"_s.arg(caller.staffType, Targets.at(i))));
        // Giving a role is managing someone of that role, except that nobody is made a director here.
        if (Targets.at(i) != u"director"_s) {
            QVERIFY2(StaffRules::refusalToAssign(caller, Targets.at(i)).isEmpty() == may,
                     qPrintable(u"%1 assigns %2"_s.arg(caller.staffType, Targets.at(i))));
        }
    }
}

void StaffRulesTest::nobodyManagesThemselves()
{
    // The same member stands on both sides. A universal director may manage every role in the
    // table, so only the rule about oneself can refuse here, and the wording checked below
    // confirms that it did.
    const StaffRules::Member universal = member(u"director"_s, {}, true);
    const QString refusal = StaffRules::refusalToManage(universal, universal);
    QVERIFY(refusal.contains(u"your own"_s));
}

void StaffRulesTest::directorIsNeverAssigned()
{
    QVERIFY(!StaffRules::refusalToAssign(member(u"director"_s, {}, true), u"director"_s).isEmpty());
    // An unknown role is refused even to a caller who may assign every listed role but director.
    QVERIFY(!StaffRules::refusalToAssign(member(u"director"_s), u"wizard"_s).isEmpty());
}

void StaffRulesTest::granting_data()
{
    QTest::addColumn<StaffRules::Member>("caller");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("director grants all")
        << member(u"director"_s)
        << QStringList { u"exam-officer"_s, u"finance-officer"_s, u"admin-officer"_s } << true;
    QTest::newRow("principal grants finance")
        << member(u"principal"_s) << QStringList { u"finance-officer"_s } << true;
    // Granting differs from managing: an admin officer may not manage another admin officer, yet
    // may pass that permission on.
    QTest::newRow("admin officer grants own role")
        << member(u"admin-officer"_s) << QStringList { u"admin-officer"_s } << true;
    QTest::newRow("admin officer grants finance")
        << member(u"admin-officer"_s) << QStringList { u"finance-officer"_s } << false;
    // The teacher may pass on exam-officer because it is among their own permissions; the row
    // above fails for want of finance-officer.
    QTest::newRow("delegate grants what they hold")
        << member(u"teacher"_s, { u"admin-officer"_s, u"exam-officer"_s })
        << QStringList { u"exam-officer"_s } << true;
    // A director may assign principal as a role, but it cannot be handed out as a permission.
    QTest::newRow("nobody grants a head's role")
        << member(u"director"_s) << QStringList { u"principal"_s } << false;
    QTest::newRow("nothing granted") << member(u"admin-officer"_s) << QStringList {} << true;
}

void StaffRulesTest::granting()
{
    QFETCH(StaffRules::Member, caller);
    QFETCH(QStringList, permissions);
    QFETCH(bool, allowed);
    QCOMPARE(StaffRules::refusalToGrant(caller, permissions).isEmpty(), allowed);
}

QTEST_GUILESS_MAIN(StaffRulesTest)
#include "tst_staffrules.moc"
