// Pictures of the classes and timetable screens for the documentation: signs in to a freshly
// seeded reference server and saves each screen, and its main dialogs, as PNG.
//     classesshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "academic/classes/bulkarmsdialog.h"
#include "academic/classes/classespage.h"
#include "academic/tests/classesdriver.h"
#include "academic/timetable/addslotdialog.h"
#include "academic/timetable/timetablepage.h"
#include "kit/modaldialog.h"
#include "kit/theme.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"
#include "workspace/printhost.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    // Counted after QApplication is built, because it takes Qt's own options, such as -platform,
    // out of argc and argv.
    if (argc < 2) {
        std::fputs("usage: classesshots <folder>\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    DemoServer server;
    if (!server.start()) {
        std::fputs(qPrintable(server.log()), stderr);
        return 1;
    }
    QTemporaryDir clientFolder;
    CoreStores client(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(server.port())), clientFolder.path());
    QuilloryTest::waitFor(client.cache.hydrate());
    auto signingIn = client.auth.login(server.emailFor(u"director"_s), DemoServer::testPassword());
    if (!QuilloryTest::waitFor(std::move(signingIn)).ok())
        return 1;

    ClassesPage classes(client.api, client.queue, client.school);
    classes.resize(1366, 768);
    classes.show();
    ClassesDriver::settle(classes);
    QTest::qWait(800);
    // Pending layout and paint events run before the grab, so a dialog opened by the click just
    // before is in the picture. Taking a QWidget lets one lambda serve both pages.
    const auto save = [&folder](QWidget &page, const QString &name) {
        QApplication::processEvents();
        page.grab().save(folder.filePath(name));
    };
    save(classes, u"classes.png"_s);
    classes.bulkButton()->click();
    classes.bulkDialog()->modal()->findChild<QLineEdit *>(u"bulkLevel"_s)->setText(u"JSS 3"_s);
    // The list repeats Gold in another case, so the picture shows what the dialog makes of a
    // duplicate name.
    QTest::keyClicks(classes.bulkDialog()->modal()->findChild<QLineEdit *>(u"bulkArmNames"_s),
                     u"Gold, Diamond, gold, Emerald"_s);
    save(classes, u"classes-bulk-dialog.png"_s);
    classes.bulkDialog()->closeAndClear();
    // Needs a card titled exactly "JSS 1 (A)" in the seeded data, since cardButton gives null
    // otherwise.
    ClassesDriver::cardButton(classes, u"JSS 1 (A)"_s, u"assignFormMaster"_s)->click();
    save(classes, u"classes-form-master-dialog.png"_s);
    classes.hide();

    // Declared before the print host and the page that use it, so it is destroyed after them.
    QWidget window;
    PrintHost printHost(&window);
    TimetablePage timetable(client.api, client.queue, client.school, printHost);
    timetable.resize(1366, 768);
    timetable.show();
    // A count of zero loads can also mean that none has begun, so the wait asks for day cards too.
    if (!QTest::qWaitFor(
            [&timetable] { return timetable.loadsRunning() == 0 && !timetable.dayCards().isEmpty(); }, 15000))
        return 1;
    QComboBox *section = timetable.sectionChooser();
    section->setCurrentIndex(section->findText(u"Junior Secondary School"_s));
    // setCurrentIndex does not emit activated, which QComboBox keeps for a choice made by the
    // user; it is emitted by hand so the page reacts to the new section.
    Q_EMIT section->activated(section->currentIndex());
    // The wait ends only at exactly 30 slots, which ties this picture to the seeded timetable: a
    // seed with 29 or 31 for this section would end the program with code 1 after 15 seconds.
    if (!QTest::qWaitFor(
            [&timetable] { return timetable.loadsRunning() == 0 && timetable.slots().size() == 30; }, 15000))
        return 1;
    QTest::qWait(500);
    save(timetable, u"timetable.png"_s);
    timetable.addButton()->click();
    save(timetable, u"timetable-add-slot.png"_s);
    return 0;
}
