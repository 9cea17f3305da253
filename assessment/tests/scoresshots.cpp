// Pictures of the score sheet and the results screen for the documentation, and a class's report
// cards printed to PDF: signs in to a freshly seeded reference server as the demo teacher (the
// sheet) and as the director (results, a card with its comments, the generate dialog, the class
// chooser and the class view).
//     scoresshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "assessment/reportcards/reportcardprint.h"
#include "assessment/reportcards/reportcardrules.h"
#include "assessment/results/generateresultdialog.h"
#include "assessment/results/resultspage.h"
#include "assessment/scoresheet/scoresheetmodel.h"
#include "assessment/scoresheet/scoresheetpage.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "kit/theme.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"
#include "workspace/printhost.h"
#include "workspace/workspacestore.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Takes two clients through their screens in turn against one local server, each over its own
// subfolder so that neither finds what the other stored. A client's cache is hydrated before its
// login, and a failed login ends the run. The teacher's part looks up a subject class on the
// server, hands its id to the page through the workspace store, and is done with that page before
// the director signs in. The director's single page is then grabbed repeatedly while dialogs open
// on it, and the record in its first row also decides which class's cards are printed.
bool signIn(CoreStores &client, const QString &email)
{
    QuilloryTest::waitFor(client.cache.hydrate());
    auto signingIn = client.auth.login(email, DemoServer::testPassword());
    return QuilloryTest::waitFor(std::move(signingIn)).ok();
}

} // namespace

// Returns 2 without a folder and 1 when the server or either sign-in fails. A page that does not
// load in 15 seconds only prints a line, and its picture is still written.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    if (argc < 2) {
        std::fputs("usage: scoresshots <folder>\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    DemoServer server;
    if (!server.start()) {
        std::fputs(qPrintable(server.log()), stderr);
        return 1;
    }
    const QUrl address(u"http://127.0.0.1:%1/api/v1"_s.arg(server.port()));
    QTemporaryDir clientFolder;
    CoreStores teacher(address, clientFolder.filePath(u"teacher"_s));
    if (!signIn(teacher, server.emailFor(u"teacher"_s)))
        return 1;
    const QString teacherId = teacher.auth.user().value_or(QJsonObject())[u"_id"_s].toString();
    const ServerReply mine = server.api().get(u"/subject-class/get?limit=20&teacher="_s + teacherId,
                                              server.tokenFor(u"teacher"_s));
    // Takes the first class of the first entry in the reply to the teacher's own list.
    const QString allocation = valueAt(mine.body, u"data.0.classes.0._id"_s).toString();
    WorkspaceStore workspace(teacher.settings);
    // The tab has to be set up before the page is built: the page is given only the workspace and
    // the same "results" key, not the subject class itself.
    workspace.openTabShowing(u"results"_s,
                             { u"Sheet"_s, QJsonObject { { u"subjectClassId"_s, allocation } } });
    {
        ScoreSheetPage page(teacher.api, teacher.queue, teacher.school, workspace, u"results"_s);
        page.resize(1366, 768);
        page.show();
        if (!QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000))
            std::fputs("the score sheet did not load\n", stderr);
        // Indexes count from 0, so this is the second row and third column. The text goes in under
        // the edit role, as a cell editor would commit it, and no save is asked for.
        page.model()->setData(page.model()->index(1, 2), u"35"_s, Qt::EditRole);
        QTest::qWait(300);
        page.grab().save(folder.filePath(u"score-sheet.png"_s));
    }
    CoreStores director(address, clientFolder.filePath(u"director"_s));
    if (!signIn(director, server.emailFor(u"director"_s)))
        return 1;
    // Declared before the print host that is given its address, so it outlives it.
    QWidget window;
    PrintHost printHost(&window);
    ResultsPage page(director.api, director.queue, director.school, printHost,
                     director.auth.user().value_or(QJsonObject()));
    page.resize(1366, 768);
    page.show();
    if (!QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000))
        std::fputs("the results did not load\n", stderr);
    QTest::qWait(300);
    page.grab().save(folder.filePath(u"results.png"_s));
    // This one record decides the card, the class view and the printed cards below.
    const QJsonObject row = page.table()->recordShown(0);
    // The dialogs are drawn on the page, so the page is what is pictured.
    const auto picture = [&page, &folder](const QString &name) {
        QTest::qWait(300);
        page.grab().save(folder.filePath(name));
    };
    page.openCard(row);
    picture(u"report-card.png"_s);
    page.openChooser();
    picture(u"report-cards-chooser.png"_s);
    // The opening runs asynchronously and is waited for, so that the picture is not taken before
    // it has finished.
    QuilloryTest::waitFor(page.openClassView(row));
    picture(u"report-cards-class.png"_s);
    // Emitted by hand in place of the user's closing, before the generate dialog is opened.
    Q_EMIT page.openDialog()->closeRequested();
    QuilloryTest::waitFor(page.openGenerateDialog());
    picture(u"generate-result.png"_s);
    page.generateDialog()->closeAndClear();
    auto fetching = page.classCards(row);
    const QJsonArray cards = QuilloryTest::waitFor(std::move(fetching));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(u"report-cards-class.pdf"_s));
    PrintHost::configure(printer);
    PrintHost::printPages(ReportCardPrint::pages(cards, ReportCardRules::schoolName({}, row)), printer);
    // The cast gives the type %lld expects on every platform, which the size type of the array
    // need not be.
    std::printf("%lld cards printed\n", qint64(cards.size()));
    return 0;
}
