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
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/shotrig.h"
#include "workspace/workspacestore.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using SubjectsRules::Pane;

int main(int argc, char *argv[])
{
    ShotRig rig(argc, argv);
    if (const int failed = rig.start("usage: subjectsshots <folder>\n"))
        return failed;
    CoreStores *director = rig.signIn(u"director"_s);
    if (!director)
        return 1;
    WorkspaceStore workspace(director->settings);
    // Settles before saving, so each picture shows the page after its last change and not halfway
    // through it.
    const auto shoot = [&rig](SubjectsPage &page, const QString &name) {
        ShotRig::settle(page, 500);
        rig.save(page, name);
    };
    // Declared outside the block below so that the workbook's folder outlives the page that reads
    // it; the folder is removed when main returns.
    QTemporaryDir sheets;
    {
        // The director's page lives in a block of its own and is destroyed before the teacher
        // signs in.
        SubjectsPage page(director->api, director->queue, director->school, workspace,
                          director->auth.user().value_or(QJsonObject()));
        page.resize(1366, 768);
        page.show();
        shoot(page, u"subjects.png"_s);
        page.setPane(Pane::Allocations);
        shoot(page, u"subjects-allocations.png"_s);
        page.assignButton()->click();
        shoot(page, u"subjects-allocation-dialog.png"_s);
        page.allocationDialog()->closeAndClear();
        page.setPane(Pane::Directory);
        // The edit button sits in column 5 of the first row, so the directory pane must be showing
        // and hold at least one subject.
        page.subjectsTable()->widgetShown(0, 5)->findChild<QPushButton *>(u"editSubject"_s)->click();
        shoot(page, u"subjects-edit-dialog.png"_s);
        page.subjectDialog()->closeAndClear();
        const QString sheet = sheets.filePath(u"curriculum.xlsx"_s);
        // The rows are mixed so that the dialog has something to keep and something to leave out.
        // Counting the headings as row 1, row 4 has no subject name and row 5 asks for a section
        // called College, which is left out unless the school has one. Row 6 has no code and
        // applies to every section.
        Spreadsheet::writeWorkbook(sheet, u"Sheet1"_s,
                                   { { u"Subject Name"_s, u"Subject Code"_s, u"Section"_s },
                                     { u"Data Processing"_s, u"DP"_s, u"Senior Secondary School"_s },
                                     { u"Fisheries"_s, u"FSH"_s, u"Senior Secondary School"_s },
                                     { QString(), u"X"_s, u"Primary School"_s },
                                     { u"Music"_s, u"MUS"_s, u"College"_s },
                                     { u"Moral Instruction"_s, QString(), u"All Sections"_s } });
        page.importButton()->click();
        // The path is given straight to the dialog, so no file chooser has to be worked.
        page.importDialog()->loadFile(sheet);
        shoot(page, u"subjects-import-dialog.png"_s);
        page.importDialog()->closeAndClear();
    }
    CoreStores *teacher = rig.signIn(u"teacher"_s);
    if (!teacher)
        return 1;
    WorkspaceStore teacherWorkspace(teacher->settings);
    // Everything this page uses comes from the teacher's own stores, and the user object falls
    // back to an empty one if none is known.
    SubjectsPage page(teacher->api, teacher->queue, teacher->school, teacherWorkspace,
                      teacher->auth.user().value_or(QJsonObject()));
    page.resize(1366, 768);
    page.show();
    page.setPane(Pane::Mine);
    shoot(page, u"subjects-my-teaching.png"_s);
    return 0;
}
