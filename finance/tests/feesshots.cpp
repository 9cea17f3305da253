// Pictures of the school-fees and expenses screens for the documentation: signs in to a freshly
// seeded reference server and saves the transactions, the schedules, a verification, a receipt and
// the expenses ledger with an entry's details as PNG.
//     feesshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "finance/expenses/expensedetails.h"
#include "finance/expenses/expensespage.h"
#include "finance/fees/feespage.h"
#include "finance/fees/receiptdialog.h"
#include "finance/fees/scheduledialog.h"
#include "finance/fees/verifydialog.h"
#include "kit/recordtable.h"
#include "testsupport/shotrig.h"
#include "workspace/printhost.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Builds the fees page and then the expenses page in one shared window, and drives both through
// their buttons and dialogs as a user would, saving a picture at each stage. Actions that go to
// the server are followed by a wait of up to 15 seconds, and a wait that runs out ends the program
// with code 1. The order matters: a receipt can be opened once the transactions have loaded, and
// the fees page has to be hidden before the expenses page takes its place.
int main(int argc, char *argv[])
{
    ShotRig rig(argc, argv);
    if (const int failed = rig.start("usage: feesshots <folder>\n"))
        return failed;
    CoreStores *client = rig.signIn(u"finance-officer"_s);
    if (!client)
        return 1;
    const auto settle = [](const FeesPage &page) {
        return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000);
    };
    // The window, as the dialogs open on it.
    const auto save = [&rig](QWidget &window, const QString &name) {
        // The pause runs the event loop, so pending layout and painting are done before the
        // picture is taken.
        QTest::qWait(300);
        rig.save(window, name);
    };

    // The window is declared before its child page. Locals are destroyed in reverse, so the page
    // leaves the window first and is not deleted a second time by it.
    QWidget window;
    PrintHost printHost(&window);
    FeesPage page(client->api, client->queue, client->school, printHost, QJsonValue(), &window);
    window.resize(1366, 768);
    page.resize(1366, 768);
    window.show();
    if (!settle(page))
        return 1;
    save(window, u"school-fees.png"_s);

    // Column 6 holds a widget just for rows that offer a receipt, so the first row with one is
    // used.
    for (int row = 0; row < page.transactionsTable()->rowsShown(); ++row) {
        if (QWidget *cell = page.transactionsTable()->widgetShown(row, 6)) {
            cell->findChild<QPushButton *>(u"openReceipt"_s)->click();
            break;
        }
    }
    if (!QTest::qWaitFor([&page] { return page.receiptDialog()->printButton()->isEnabled(); }, 15000))
        return 1;
    save(window, u"school-fees-receipt.png"_s);
    page.receiptDialog()->close();

    // A seeded payment the gateway was paid for but nobody has verified yet.
    for (const QJsonValue &row : rig.server()
                                     .api()
                                     .get(u"/payment/get-all-school-fees-transaction?limit=200"_s,
                                          rig.server().tokenFor(u"finance-officer"_s))
                                     .at(u"data"_s)
                                     .toArray()) {
        if (row[u"status"_s].toString() != u"pending"_s)
            continue;
        page.verifyButton()->click();
        page.verifyDialog()->referenceField()->setText(row[u"reference"_s].toString());
        page.verifyDialog()->saveButton()->click();
        // A heading of blanks counts as no verdict yet. The lists are waited for as well, so no
        // load is running when the picture is taken.
        if (!QTest::qWaitFor(
                [&page] { return !page.verifyDialog()->verdictHeading()->text().trimmed().isEmpty(); }, 15000)
            || !settle(page))
            return 1;
        if (page.verifyDialog()->verdictHeading()->text().startsWith(u"✓"_s))
            break;
        // Emptying the dialog keeps the next round's wait from ending on this round's verdict.
        page.verifyDialog()->closeAndClear();
    }
    save(window, u"school-fees-verify.png"_s);
    page.verifyDialog()->closeAndClear();

    // The create button used below is shown in the schedules view, not beside the transactions.
    page.showSchedules(true);
    save(window, u"school-fees-schedules.png"_s);
    page.createButton()->click();
    save(window, u"school-fees-new-schedule.png"_s);
    page.scheduleDialog()->closeAndClear();
    page.hide();

    ExpensesPage expenses(client->api, client->queue, client->school, &window);
    expenses.resize(1366, 768);
    expenses.show();
    if (!QTest::qWaitFor([&expenses] { return expenses.loadsRunning() == 0; }, 15000))
        return 1;
    save(window, u"expenses.png"_s);
    for (int row = 0; row < expenses.table()->rowsShown(); ++row) {
        if (expenses.table()->recordShown(row).value(u"status"_s) == u"pending"_s) {
            expenses.details()->openFor(expenses.table()->recordShown(row));
            break;
        }
    }
    save(window, u"expenses-details.png"_s);
    return 0;
}
