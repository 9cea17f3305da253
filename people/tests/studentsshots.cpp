// Pictures of the student directory for the documentation: signs in to a freshly seeded
// reference server and saves the list, a student's profile, the enrolment form, an import
// preview and the sign-in details dialog as PNG.
//     studentsshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "kit/signindetailsdialog.h"
#include "people/students/studentformdialog.h"
#include "people/students/studentimportdialog.h"
#include "people/students/studentprofiledialog.h"
#include "people/students/studentspage.h"
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/shotrig.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Takes a signed-in student directory through its dialogs one after another and saves a picture of
// each state, including two taken just after a save button is pressed. All steps work on the same
// page, so each dialog is closed before the next is opened. The list has to be loaded first, since
// the profile step takes its student from it. Only a failed start or sign-in ends the run early.
int main(int argc, char *argv[])
{
    ShotRig rig(argc, argv);
    if (const int failed = rig.start("usage: studentsshots <folder>\n"))
        return failed;
    CoreStores *client = rig.signIn(u"director"_s);
    if (!client)
        return 1;

    StudentsPage page(client->api, client->queue, client->school);
    page.resize(1366, 768);
    page.show();
    // The wait lets the event loop deal with the dialog just opened or changed before the picture
    // is taken.
    const auto save = [&](const QString &name) {
        QTest::qWait(200);
        rig.save(page, name);
    };
    ShotRig::settle(page, 0);
    save(u"students.png"_s);

    // The profile is given the first record directly instead of through a click on the list, so at
    // least one student must have been loaded by the settle above.
    page.profileDialog()->showFor(page.students().first().toObject());
    save(u"students-profile.png"_s);
    page.profileDialog()->close();

    page.headerButton(u"enrolStudent"_s)->click();
    StudentFormDialog *form = page.studentDialog();
    form->field(u"firstName"_s)->setText(u"Amara"_s);
    form->field(u"lastName"_s)->setText(u"Nwosu"_s);
    form->field(u"registrationNumber"_s)->setText(u"QHS/2026/0142"_s);
    // Indexes count from 0, so this is the second entry of the chooser.
    form->classChooser()->setCurrentIndex(1);
    save(u"students-enrol.png"_s);
    form->saveButton()->click(); // the form is incomplete: it names what is missing
    save(u"students-enrol-problem.png"_s);
    form->modal()->closeRequested();

    QTemporaryDir files;
    const QString sheet = files.filePath(u"admissions.xlsx"_s);
    // The three rows give the preview different cases: a class in small letters ("jss 1a"), the
    // same class spaced out ("JSS 1 A") with no registration number, and "JSS 9". The empty cell
    // keeps the second row's class in the fourth column, under its heading.
    Spreadsheet::writeWorkbook(sheet, u"Sheet1"_s,
                               { { u"First Name"_s, u"Last Name"_s, u"Registration Number"_s, u"Class"_s,
                                   u"Address"_s, u"City"_s, u"State"_s, u"Guardian Name"_s },
                                 { u"Dayo"_s, u"Adeyemi"_s, u"QHS/2026/0201"_s, u"jss 1a"_s,
                                   u"2 Bode Thomas"_s, u"Surulere"_s, u"Lagos"_s, u"Kemi Adeyemi"_s },
                                 { u"Tobi"_s,
                                   u"Okon"_s,
                                   {},
                                   u"JSS 1 A"_s,
                                   u"5 Awolowo Rd"_s,
                                   u"Ikoyi"_s,
                                   u"Lagos"_s,
                                   u"Ime Okon"_s },
                                 { u"Zainab"_s, u"Musa"_s, u"QHS/2026/0203"_s, u"JSS 9"_s,
                                   u"1 Ahmadu Bello Way"_s, u"Kaduna"_s, u"Kaduna"_s, u"Musa Bello"_s } });
    page.headerButton(u"bulkUpload"_s)->click();
    page.importDialog()->readFile(sheet);
    save(u"students-import.png"_s);
    page.importDialog()->saveButton()->click();
    save(u"students-import-problem.png"_s);
    page.importDialog()->modal()->closeRequested();

    // The entries are written out here and handed straight to the dialog, so this picture does not
    // depend on a student having been enrolled or imported above.
    page.signInDetailsDialog()->show(
        { { u"Amara Nwosu"_s, u"QHS/2026/0142"_s, u"p7RkWq2mZx9aTb4C"_s, false },
          { u"Dayo Adeyemi"_s, u"QHS/2026/0201"_s, u"H3nvQ8sLk2YdPe6u"_s, false } },
        u"New sign-in details"_s, u"Reg. number"_s);
    save(u"students-sign-in-details.png"_s);
    page.signInDetailsDialog()->doneButton()->click();
    return 0;
}
