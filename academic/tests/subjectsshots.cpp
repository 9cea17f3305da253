// Pictures of the subjects screen for the documentation: signs in to a freshly seeded
// reference server as the director, then as the demo teacher, and saves each pane and
// the dialogs as PNG.
//     subjectsshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "academic/subjects/allocationdialog.h"
#include "academic/subjects/curriculumimportdialog.h"
#include "academic/subjects/subjectdialog.h"
#include "academic/subjects/subjectspage.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "kit/theme.h"
#include "server/tests/demoserver.h"
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"
#include "workspace/workspacestore.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using SubjectsRules::Pane;

namespace {

bool signIn(CoreStores &client, const QString &email)
{
    // The cache is read in before the login starts. A refused or failed login comes back as false,
    // and main then ends with code 1.
    QuilloryTest::waitFor(client.cache.hydrate());
    auto signingIn = client.auth.login(email, DemoServer::testPassword());
    return QuilloryTest::waitFor(std::move(signingIn)).ok();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    // QApplication has already removed Qt's own options from argc, so "-platform offscreen" alone
    // still counts as a missing folder.
    if (argc < 2) {
        std::fputs("usage: subjectsshots <folder>\n", stderr);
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
    // Each user gets a subfolder of the temporary one, so the teacher's client does not start from
    // the director's stored state.
    CoreStores director(address, clientFolder.filePath(u"director"_s));
    if (!signIn(director, server.emailFor(u"director"_s)))
        return 1;
    WorkspaceStore workspace(director.settings);
    // Waits up to 15 seconds for the page's loads to end. A time-out is reported on stderr, but
    // the picture is taken all the same and the run goes on.
    const auto shoot = [&folder](SubjectsPage &page, const QString &name) {
        if (!QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000))
            std::fputs("the lists did not load\n", stderr);
        QTest::qWait(500);
        page.grab().save(folder.filePath(name));
    };
    {
        // The page lives in its own block, so it is gone before the teacher signs in. A missing
        // user record becomes an empty object.
        SubjectsPage page(director.api, director.queue, director.school, workspace,
                          director.auth.user().value_or(QJsonObject()));
        page.resize(1366, 768);
        page.show();
        shoot(page, u"subjects.png"_s);
        page.setPane(Pane::Allocations);
        shoot(page, u"subjects-allocations.png"_s);
        page.assignButton()->click();
        shoot(page, u"subjects-allocation-dialog.png"_s);
        // Each dialog is closed before the next step, so that a later picture does not show it as
        // well.
        page.allocationDialog()->closeAndClear();
        page.setPane(Pane::Directory);
        // Row and column count from zero: the button is looked for in the sixth column of the
        // first row. The table must therefore have a row, which the shoot calls before have waited
        // for.
        page.subjectsTable()->widgetShown(0, 5)->findChild<QPushButton *>(u"editSubject"_s)->click();
        shoot(page, u"subjects-edit-dialog.png"_s);
        page.subjectDialog()->closeAndClear();
        const QString sheet = clientFolder.filePath(u"curriculum.xlsx"_s);
        // The rows differ on purpose in what they lack: two are filled in full, one has no subject
        // name, one names "College" as its section, and one has no code and asks for "All
        // Sections". The import picture thus shows the dialog with mixed input. The workbook goes
        // away with the temporary folder.
        Spreadsheet::writeWorkbook(sheet, u"Sheet1"_s,
                                   { { u"Subject Name"_s, u"Subject Code"_s, u"Section"_s },
                                     { u"Data Processing"_s, u"DP"_s, u"Senior Secondary School"_s },
                                     { u"Fisheries"_s, u"FSH"_s, u"Senior Secondary School"_s },
                                     { QString(), u"X"_s, u"Primary School"_s },
                                     { u"Music"_s, u"MUS"_s, u"College"_s },
                                     { u"Moral Instruction"_s, QString(), u"All Sections"_s } });
        page.importButton()->click();
        page.importDialog()->loadFile(sheet);
        shoot(page, u"subjects-import-dialog.png"_s);
        page.importDialog()->closeAndClear();
    }
    // A second client beside the director's, which stays alive; both talk to the same server.
    CoreStores teacher(address, clientFolder.filePath(u"teacher"_s));
    if (!signIn(teacher, server.emailFor(u"teacher"_s)))
        return 1;
    WorkspaceStore teacherWorkspace(teacher.settings);
    SubjectsPage page(teacher.api, teacher.queue, teacher.school, teacherWorkspace,
                      teacher.auth.user().value_or(QJsonObject()));
    page.resize(1366, 768);
    page.show();
    // The pane is set before the first picture, so shoot also waits for any loads this starts.
    page.setPane(Pane::Mine);
    shoot(page, u"subjects-my-teaching.png"_s);
    return 0;
}
