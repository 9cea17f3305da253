// Pictures of the people screens for the documentation: signs in to a freshly seeded reference
// server as the director and saves the admissions screen (cycles, applicants, a dossier, the
// decline dialog, the acceptance letter, the new cycle form) and the staff directory (with its
// member form, a profile and a spreadsheet import) as PNG.
//     peopleshots <folder> [width height]      (with QT_QPA_PLATFORM=offscreen)
#include "kit/cardgrid.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "people/admissions/admissionspage.h"
#include "people/admissions/declinedialog.h"
#include "people/admissions/dossierdialog.h"
#include "people/admissions/letterdialog.h"
#include "people/admissions/newcycledialog.h"
#include "people/staff/staffdialog.h"
#include "people/staff/staffimportdialog.h"
#include "people/staff/staffpage.h"
#include "people/staff/staffprofiledialog.h"
#include "people/tests/admissionsdriver.h"
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/shotrig.h"
#include "testsupport/waitfor.h"
#include "workspace/printhost.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Signs in once, then walks the admissions screen and after it the staff directory, pressing the
// buttons a user would press and saving a picture after each step. The steps of a screen share one
// page widget, so each dialog is closed before the next is opened. Nothing is submitted on the
// way: the decline, new cycle, staff and import dialogs are opened for their picture, and none has
// its save button pressed. A failed start returns the rig's own code, while a failed sign-in, a
// search without a match or an unwritten workbook returns 1.
int main(int argc, char *argv[])
{
    ShotRig rig(argc, argv);
    if (const int failed = rig.start("usage: peopleshots <folder> [width height]\n"))
        return failed;
    // Width and height count only as a pair: "out 1600 900" makes argc 4 and gives 1600 by 900,
    // while "out 1600" makes argc 3 and keeps 1280 by 820.
    const QSize size = argc >= 4
        ? QSize(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt())
        : QSize(1280, 820);
    CoreStores *client = rig.signIn(u"director"_s);
    if (!client)
        return 1;
    QuilloryTest::waitFor(client->sync.syncDown());
    // qWait keeps the event loop running, so layout, painting and replies due within these 300 ms
    // are handled before the picture is taken.
    const auto save = [&rig](QWidget &page, const QString &name) {
        QTest::qWait(300);
        rig.save(page, name);
    };

    // Declared ahead of the page that is given it, so it is destroyed after that page when main
    // returns.
    PrintHost printHost(nullptr);
    AdmissionsPage page(client->api, client->queue, client->school, printHost,
                        client->auth.user().value_or(QJsonObject()));
    page.resize(size);
    page.show();
    ShotRig::settle(page, 0);
    save(page, u"admissions-cycles.png"_s);
    AdmissionsDriver::viewApplicants(page, u"2025/2026 Mid-Session Admissions"_s);
    save(page, u"admissions-applicants.png"_s);
    const RecordTable &table = *page.applicantsTable();
    // Picks the first application still marked submitted, because the steps below press the
    // decline button in its dossier. The test reads the record's own status, not the text in the
    // cell.
    for (int row = 0; row < table.rowsShown(); ++row) {
        if (table.recordShown(row).value(u"applicationStatus"_s).toString() == u"submitted"_s) {
            AdmissionsDriver::rowButton(table, row, u"viewDossier"_s)->click();
            break;
        }
    }
    save(page, u"admissions-dossier.png"_s);
    page.dossier()->modal()->findChild<QPushButton *>(u"declineAdmission"_s)->click();
    page.declineDialog()
        ->modal()
        ->findChild<QPlainTextEdit *>(u"declineReason"_s)
        ->setPlainText(u"The entrance assessment score was below the class's mark."_s);
    save(page, u"admissions-decline.png"_s);
    // The dialogs close in the reverse of the order they were opened.
    page.declineDialog()->closeAndClear();
    page.dossier()->close();
    // rowButton gives null for a row that offers no letter, so the loop passes such rows and stops
    // at the first that has one.
    for (int row = 0; row < table.rowsShown(); ++row) {
        if (QPushButton *letter = AdmissionsDriver::rowButton(table, row, u"printLetter"_s)) {
            letter->click();
            break;
        }
    }
    save(page, u"admissions-letter.png"_s);
    page.letter()->close();
    page.newCycleButton()->click();
    save(page, u"admissions-new-cycle.png"_s);
    page.cycleDialog()->closeAndClear();

    StaffPage staff(client->api, client->queue, client->school, client->auth.user().value_or(QJsonObject()));
    staff.resize(size.width(), size.height() + 80);
    staff.show();
    ShotRig::settle(staff, 0);
    save(staff, u"staff-directory.png"_s);
    staff.addButton()->click();
    save(staff, u"staff-form.png"_s);
    staff.staffDialog()->closeAndClear();
    staff.searchField()->setText(u"mathematics"_s);
    // first() must not be called on an empty list, so a directory in which nothing matches
    // "mathematics" ends the run here.
    if (staff.grid()->cards().isEmpty())
        return 1;
    staff.grid()->cards().first()->findChild<QPushButton *>(u"viewProfile"_s)->click();
    save(staff, u"staff-profile.png"_s);
    staff.profileDialog()->close();
    // Without this the search would carry over into the import picture.
    staff.searchField()->clear();

    // The folder and the workbook in it are deleted when this object goes out of scope, so it has
    // to live until the import has read the file.
    QTemporaryDir sheets;
    const QString sheet = sheets.filePath(u"new staff.xlsx"_s);
    // A returned value means the workbook was not written. The empty cell in the third person's
    // row holds the email's place, keeping the phone number in the fourth column.
    const std::optional<QString> unwritten = Spreadsheet::writeWorkbook(
        sheet, u"Staff"_s,
        { { u"Full Name"_s, u"Staff ID"_s, u"Email"_s, u"Phone"_s, u"Gender"_s, u"Role"_s },
          { u"Chiamaka Okonkwo"_s, u"STF/061"_s, u"chiamaka.okonkwo@school.example"_s, u"08031110061"_s,
            u"Female"_s, u"Teacher"_s },
          { u"Yusuf Danladi"_s, u"STF/062"_s, u"yusuf.danladi@school.example"_s, u"08031110062"_s, u"Male"_s,
            u"Librarian"_s },
          { u"Efe Oghene"_s, u"STF/063"_s, {}, u"08031110063"_s, u"Male"_s, u"Counselor"_s },
          { u"Kemi Balogun"_s, u"STF/064"_s, u"kemi.balogun@school.example"_s, u"08031110064"_s, u"Female"_s,
            u"Bursar"_s } });
    if (unwritten)
        return 1;
    staff.importButton()->click();
    staff.importDialog()->readFile(sheet);
    save(staff, u"staff-import.png"_s);
    return 0;
}
