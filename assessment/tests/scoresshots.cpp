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
#include "testsupport/shotrig.h"
#include "testsupport/waitfor.h"
#include "workspace/printhost.h"
#include "workspace/workspacestore.h"

#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    ShotRig rig(argc, argv);
    if (const int failed = rig.start("usage: scoresshots <folder>\n"))
        return failed;
    CoreStores *teacher = rig.signIn(u"teacher"_s);
    if (!teacher)
        return 1;
    const QString teacherId = teacher->auth.user().value_or(QJsonObject())[u"_id"_s].toString();
    const ServerReply mine = rig.server().api().get(u"/subject-class/get?limit=20&teacher="_s + teacherId,
                                                    rig.server().tokenFor(u"teacher"_s));
    const QString allocation = valueAt(mine.body, u"data.0.classes.0._id"_s).toString();
    WorkspaceStore workspace(teacher->settings);
    workspace.openTabShowing(u"results"_s,
                             { u"Sheet"_s, QJsonObject { { u"subjectClassId"_s, allocation } } });
    {
        ScoreSheetPage page(teacher->api, teacher->queue, teacher->school, workspace, u"results"_s);
        page.resize(1366, 768);
        page.show();
        ShotRig::settle(page, 0);
        page.model()->setData(page.model()->index(1, 2), u"35"_s, Qt::EditRole);
        QTest::qWait(300);
        rig.save(page, u"score-sheet.png"_s);
    }
    CoreStores *director = rig.signIn(u"director"_s);
    if (!director)
        return 1;
    QWidget window;
    PrintHost printHost(&window);
    ResultsPage page(director->api, director->queue, director->school, printHost,
                     director->auth.user().value_or(QJsonObject()));
    page.resize(1366, 768);
    page.show();
    ShotRig::settle(page, 300);
    rig.save(page, u"results.png"_s);
    const QJsonObject row = page.table()->recordShown(0);
    // The dialogs are drawn on the page, so the page is what is pictured.
    const auto picture = [&page, &rig](const QString &name) {
        QTest::qWait(300);
        rig.save(page, name);
    };
    page.openCard(row);
    picture(u"report-card.png"_s);
    page.openChooser();
    picture(u"report-cards-chooser.png"_s);
    QuilloryTest::waitFor(page.openClassView(row));
    picture(u"report-cards-class.png"_s);
    Q_EMIT page.openDialog()->closeRequested();
    QuilloryTest::waitFor(page.openGenerateDialog());
    picture(u"generate-result.png"_s);
    page.generateDialog()->closeAndClear();
    auto fetching = page.classCards(row);
    const QJsonArray cards = QuilloryTest::waitFor(std::move(fetching));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(rig.path(u"report-cards-class.pdf"_s));
    PrintHost::configure(printer);
    PrintHost::printPages(ReportCardPrint::pages(cards, ReportCardRules::schoolName({}, row)), printer);
    std::printf("%lld cards printed\n", qint64(cards.size()));
    return 0;
}
