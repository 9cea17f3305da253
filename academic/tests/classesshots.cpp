// Pictures of the classes and timetable screens for the documentation: signs in to a freshly
// seeded reference server and saves each screen, and its main dialogs, as PNG.
//     classesshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "academic/classes/bulkarmsdialog.h"
#include "academic/classes/classespage.h"
#include "academic/tests/classesdriver.h"
#include "academic/timetable/addslotdialog.h"
#include "academic/timetable/timetablepage.h"
#include "kit/modaldialog.h"
#include "testsupport/shotrig.h"
#include "workspace/printhost.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    ShotRig rig(argc, argv);
    // A failed start hands its own non-zero code to the shell as the exit code.
    if (const int failed = rig.start("usage: classesshots <folder>\n"))
        return failed;
    CoreStores *client = rig.signIn(u"director"_s);
    if (!client)
        return 1;

    ClassesPage classes(client->api, client->queue, client->school);
    classes.resize(1366, 768);
    classes.show();
    ShotRig::settle(classes, 800);
    const auto save = [&rig](QWidget &page, const QString &name) { rig.save(page, name); };
    save(classes, u"classes.png"_s);
    classes.bulkButton()->click();
    classes.bulkDialog()->modal()->findChild<QLineEdit *>(u"bulkLevel"_s)->setText(u"JSS 3"_s);
    // Typed key by key, since setText would not emit textEdited. The second gold differs only in
    // case, so four names make three distinct arms.
    QTest::keyClicks(classes.bulkDialog()->modal()->findChild<QLineEdit *>(u"bulkArmNames"_s),
                     u"Gold, Diamond, gold, Emerald"_s);
    save(classes, u"classes-bulk-dialog.png"_s);
    // Closed before the next dialog opens, so that it does not stand in the next picture.
    classes.bulkDialog()->closeAndClear();
    // The seeded school must have an arm A in JSS 1, because cardButton gives null for an unknown
    // title.
    ClassesDriver::cardButton(classes, u"JSS 1 (A)"_s, u"assignFormMaster"_s)->click();
    save(classes, u"classes-form-master-dialog.png"_s);
    classes.hide();

    // Declared before the timetable page, which holds on to the print host, so both outlive the
    // page.
    QWidget window;
    PrintHost printHost(&window);
    TimetablePage timetable(client->api, client->queue, client->school, printHost);
    timetable.resize(1366, 768);
    timetable.show();
    // Waits for the day cards as well as the loads, since a count of zero alone does not show that
    // anything was drawn.
    if (!QTest::qWaitFor(
            [&timetable] { return timetable.loadsRunning() == 0 && !timetable.dayCards().isEmpty(); }, 15000))
        return 1;
    QComboBox *section = timetable.sectionChooser();
    section->setCurrentIndex(section->findText(u"Junior Secondary School"_s));
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
    // emitted by hand.
    Q_EMIT section->activated(section->currentIndex());
    // The picture needs the full timetable of the chosen section: any count but 30 runs into the
    // time-out and ends with code 1.
    if (!QTest::qWaitFor(
            [&timetable] { return timetable.loadsRunning() == 0 && timetable.slots().size() == 30; }, 15000))
        return 1;
    QTest::qWait(500);
    save(timetable, u"timetable.png"_s);
    timetable.addButton()->click();
    save(timetable, u"timetable-add-slot.png"_s);
    return 0;
}
