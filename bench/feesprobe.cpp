// The school-fees screen holding 5,000 payment transactions, measured in a process with a
// window: a search keystroke over them (the screen's search field, its matcher and its
// table), as KeystrokeProbe prints it.
#include "bench/keystrokeprobe.h"
#include "finance/fees/feespage.h"
#include "finance/fees/feesrules.h"
#include "kit/recordtable.h"
#include "kit/theme.h"
#include "seed/demonames.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "workspace/printhost.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Transactions = 5000;
// Must equal the rows the table puts on one page: both the load check and the check after each
// keystroke compare against it.
constexpr int TablePageSize = 10;

// Payments as the reference server sends them, newest first, most of them gone through.
QByteArray transactionsReply()
{
    const QStringList sections { u"Nursery"_s, u"Primary School"_s, u"Junior Secondary School"_s,
                                 u"Senior Secondary School"_s };
    const QStringList terms { u"1st"_s, u"2nd"_s, u"3rd"_s };
    // One amount per section: section indexes both this and the sections list, so the two need
    // four entries each.
    const int amounts[] = { 85000, 120000, 150000, 175000 };
    QJsonArray payments;
    for (int index = 0; index < Transactions; ++index) {
        const int section = index % 4;
        const QStringList &given = index % 2 ? DemoNames::FemaleFirstNames : DemoNames::MaleFirstNames;
        // Pending is tested first, so index 319, a multiple of both 11 and 29, is pending. Of the
        // 5,000, 455 are pending, 157 cancelled and 4,388 successful.
        const QString status = index % 11 == 0 ? u"pending"_s
            : index % 29 == 0                  ? u"cancelled"_s
                                               : u"successful"_s;
        // Every field derives from index alone, so each call builds the same payments. The id is
        // index in 24 hex digits and therefore unique. The reference is multiplied in 64 bits
        // because the product outgrows an int; index 1 gives PSK-00009E3779B1. Days stop at 28 so
        // that they exist in every month: index 13 is dated 2026-02-14.
        payments.append(QJsonObject {
            { u"_id"_s, u"%1"_s.arg(index, 24, 16, QChar(u'0')) },
            { u"reference"_s,
              u"PSK-%1"_s.arg(quint64(index) * 2654435761u % 0xFFFFFFFFFFFFu, 12, 16, QChar(u'0'))
                  .toUpper() },
            { u"amount"_s, amounts[section] },
            { u"status"_s, status },
            { u"createdAt"_s,
              u"2026-%1-%2T10:00:00.000Z"_s.arg(1 + index % 12, 2, 10, QChar(u'0'))
                  .arg(1 + index % 28, 2, 10, QChar(u'0')) },
            { u"source"_s, u"online"_s },
            { u"studentId"_s,
              QJsonObject {
                  { u"_id"_s, u"s%1"_s.arg(index % 1500) },
                  { u"firstName"_s, given.at(index % given.size()) },
                  { u"middleName"_s, given.at((index / 5) % given.size()) },
                  { u"lastName"_s, DemoNames::Surnames.at((index * 11) % DemoNames::Surnames.size()) },
                  { u"registrationNumber"_s, u"GHA/2024/%1"_s.arg(index % 1500, 4, 10, QChar(u'0')) },
                  { u"class"_s,
                    QJsonObject { { u"_id"_s, u"c%1"_s.arg(section) }, { u"code"_s, u"JSS 1"_s } } } } },
            { u"schoolFeesId"_s,
              QJsonObject { { u"_id"_s, u"f%1"_s.arg(section) },
                            { u"amount"_s, amounts[section] },
                            { u"section"_s, QJsonObject { { u"name"_s, sections.at(section) } } },
                            { u"term"_s, QJsonObject { { u"term"_s, terms.at(index % 3) } } },
                            { u"session"_s, QJsonObject { { u"session"_s, u"2025/2026"_s } } } } },
        });
    }
    // The totals are fixed figures sent beside the list, not sums over the payments above.
    const QJsonObject summary { { u"transactionCount"_s, Transactions }, { u"totalRevenue"_s, 600000000 } };
    return QJsonDocument(QJsonObject { { u"data"_s, payments }, { u"summary"_s, summary } })
        .toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    // Seven runs without an argument; text that is no number converts to 0 and is raised to 1, so
    // there is always something to measure.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    ScriptedHttpServer server;
    if (!server.listen())
        return 1;
    // The route is in place before the page that requests it is made.
    server.route("GET", "/payment/get-all-school-fees-transaction",
                 ScriptedResponse { 200, transactionsReply() });
    // Declared before the stores, so the folder is removed only after they are destroyed.
    QTemporaryDir folder;
    CoreStores stores(server.apiBaseUrl(), folder.path());
    QWidget window;
    PrintHost printHost(&window);
    // Locals are destroyed in reverse order, so the page goes before the stores, the print host
    // and the window it was given.
    FeesPage page(stores.api, stores.queue, stores.school, printHost, QJsonValue(), &window);
    window.resize(1366, 768);
    page.resize(1366, 768);
    window.show();
    // Sleeps until an event arrives instead of spinning, and goes on until the page has no load
    // running, so that no reply lands among the timed keystrokes.
    while (page.loadsRunning() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // A load holds the 200 the screen asks for; its table is given 5,000, as a screen reading a
    // larger school's payments page by page would hold them.
    const QJsonArray transactions
        = QJsonDocument::fromJson(transactionsReply()).object().value(u"data"_s).toArray();
    RecordTable *table = page.transactionsTable();
    // Checked before the records are replaced: afterwards the table would be full anyway and a
    // failed load would go unnoticed.
    if (table->rowsShown() != TablePageSize) {
        std::fprintf(stderr, "the fees screen did not load its transactions\n");
        return 1;
    }
    table->setRecords(transactions);
    // As the table does, once per list.
    QList<std::pair<QJsonObject, QStringList>> searched;
    // The search texts are made ahead of the typing, so the floor pass times the matching alone
    // and not the building of its texts.
    for (const QJsonValue &transaction : transactions)
        searched.append(
            { transaction.toObject(), FeesRules::transactionSearchTexts(transaction.toObject()) });
    // Six letters typed and erased make 12 keystrokes a run, 84 in the default seven. The first
    // function counts matches over all 5,000 payments; the second expects that count on screen,
    // capped at one page: 3 matches mean 3 rows, 400 mean 10. Both use locals of main, which
    // outlive the call.
    const bool typed = KeystrokeProbe::typeAndPrint(
        *page.searchField(), window, u"chukwu"_s, runs,
        { [&searched](const QString &text) {
             int matches = 0;
             for (const auto &[transaction, texts] : searched)
                 matches += FeesRules::matchesTransaction(transaction, texts, text, u"ALL"_s) ? 1 : 0;
             return matches;
         },
          [table](int matches) { return table->rowsShown() == std::min(matches, TablePageSize); } });
    // A mismatch between screen and count ends in exit status 1, with no figures printed.
    return typed ? 0 : 1;
}
