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
#include "kit/theme.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"
#include "workspace/printhost.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

// Takes all pictures in one run, each step starting from the screen the previous one left. It
// returns 2 without a folder argument, 1 when the server, the sign-in or a checked wait fails, and
// 0 at the end. Pictures saved before a failure stay in the folder.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    if (argc < 2) {
        std::fputs("usage: feesshots <folder>\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    DemoServer server;
    if (!server.start()) {
        std::fputs(qPrintable(server.log()), stderr);
        return 1;
    }
    // Gives the client an empty store of its own for this run. It is declared before the client,
    // so it is removed only after the client is gone.
    QTemporaryDir clientFolder;
    CoreStores client(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(server.port())), clientFolder.path());
    QuilloryTest::waitFor(client.cache.hydrate());
    auto signingIn = client.auth.login(server.emailFor(u"finance-officer"_s), DemoServer::testPassword());
    if (!QuilloryTest::waitFor(std::move(signingIn)).ok())
        return 1;
    // Waits up to 15 seconds with the event loop running, and gives false if loads are still under
    // way by then.
    const auto settle = [](const FeesPage &page) {
        return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000);
    };
    // The window, as the dialogs open on it.
    const auto save = [&folder](QWidget &window, const QString &name) {
        // The pause and the event pass let layouts and repaints finish before the window is
        // grabbed.
        QTest::qWait(300);
        QApplication::processEvents();
        window.grab().save(folder.filePath(name));
    };

    // Declared before the pages placed on it. Locals are destroyed in reverse order, so the pages
    // leave their parent first; otherwise the window would delete objects that live on the stack.
    QWidget window;
    PrintHost printHost(&window);
    FeesPage page(client.api, client.queue, client.school, printHost, QJsonValue(), &window);
    window.resize(1366, 768);
    // The window has no layout, so the page must be given the same size by hand.
    page.resize(1366, 768);
    window.show();
    if (!settle(page))
        return 1;
    save(window, u"school-fees.png"_s);

    // Opens the receipt of the first row that has a widget in column 6; rows without one give null
    // and are passed over.
    for (int row = 0; row < page.transactionsTable()->rowsShown(); ++row) {
        if (QWidget *cell = page.transactionsTable()->widgetShown(row, 6)) {
            cell->findChild<QPushButton *>(u"openReceipt"_s)->click();
            break;
        }
    }
    // The print button becoming enabled is taken as the sign that the receipt is ready to be
    // pictured.
    if (!QTest::qWaitFor([&page] { return page.receiptDialog()->printButton()->isEnabled(); }, 15000))
        return 1;
    save(window, u"school-fees-receipt.png"_s);
    page.receiptDialog()->close();

    // A seeded payment the gateway was paid for but nobody has verified yet.
    for (const QJsonValue &row : server.api()
                                     .get(u"/payment/get-all-school-fees-transaction?limit=200"_s,
                                          server.tokenFor(u"finance-officer"_s))
                                     .at(u"data"_s)
                                     .toArray()) {
        // Pending rows are tried in turn until one is confirmed, as a pending status alone does
        // not tell whether the gateway was paid.
        if (row[u"status"_s].toString() != u"pending"_s)
            continue;
        page.verifyButton()->click();
        page.verifyDialog()->referenceField()->setText(row[u"reference"_s].toString());
        page.verifyDialog()->saveButton()->click();
        // A heading with more than spaces means that the verdict has arrived. The page must then
        // settle too, so that the table behind the dialog is up to date in the picture.
        if (!QTest::qWaitFor(
                [&page] { return !page.verifyDialog()->verdictHeading()->text().trimmed().isEmpty(); }, 15000)
            || !settle(page))
            return 1;
        // Leaves the dialog open with its positive verdict for the picture below. Any other
        // verdict closes and clears it before the next reference is tried.
        if (page.verifyDialog()->verdictHeading()->text().startsWith(u"✓"_s))
            break;
        page.verifyDialog()->closeAndClear();
    }
    save(window, u"school-fees-verify.png"_s);
    page.verifyDialog()->closeAndClear();

    page.showSchedules(true);
    save(window, u"school-fees-schedules.png"_s);
    page.createButton()->click();
    save(window, u"school-fees-new-schedule.png"_s);
    page.scheduleDialog()->closeAndClear();
    // The expenses page is placed in the same window, so the fees page is hidden to keep it out of
    // the remaining pictures.
    page.hide();

    ExpensesPage expenses(client.api, client.queue, client.school, &window);
    expenses.resize(1366, 768);
    expenses.show();
    if (!QTest::qWaitFor([&expenses] { return expenses.loadsRunning() == 0; }, 15000))
        return 1;
    save(window, u"expenses.png"_s);
    for (int row = 0; row < expenses.table()->rowsShown(); ++row) {
        // The details are opened for the first pending entry only.
        if (expenses.table()->recordShown(row).value(u"status"_s) == u"pending"_s) {
            expenses.details()->openFor(expenses.table()->recordShown(row));
            break;
        }
    }
    save(window, u"expenses-details.png"_s);
    return 0;
}
