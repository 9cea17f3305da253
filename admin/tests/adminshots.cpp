// Pictures of the school calendar and the notice board for the documentation: signs in to a
// freshly seeded reference server and saves each screen, and its main dialogs, as PNG.
//     adminshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "admin/calendar/calendarpage.h"
#include "admin/calendar/eventdialog.h"
#include "admin/notices/noticedetaildialog.h"
#include "admin/notices/noticespage.h"
#include "admin/notices/publishnoticedialog.h"
#include "admin/tests/calendardriver.h"
#include "core/noticereadstore.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "testsupport/shotrig.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    ShotRig rig(argc, argv);
    // A result other than 0 ends the program with that exit code.
    if (const int failed = rig.start("usage: adminshots <folder>\n"))
        return failed;
    CoreStores *client = rig.signIn(u"principal"_s);
    if (!client)
        return 1;
    const auto save = [&rig](QWidget &page, const QString &name) {
        // qWait() keeps the event loop running, so dialogs can finish opening and painting before
        // the picture is taken.
        QTest::qWait(300);
        rig.save(page, name);
    };

    {
        // The block destroys this page before the notice board is built.
        CalendarPage page(client->api, client->queue, client->school);
        page.resize(1280, 820);
        page.show();
        ShotRig::settle(page, 0);
        save(page, u"school-calendar.png"_s);
        page.addButton()->click();
        // The end, 8 April, lies before the start, 10 April, and Save is pressed on that; the
        // picture is taken afterwards.
        CalendarDriver::fill(page, u"Mid-term break"_s, u"holiday"_s, QDate(2026, 4, 10), QDate(2026, 4, 8),
                             u"Classes resume on Monday."_s);
        CalendarDriver::save(page);
        save(page, u"school-calendar-dialog.png"_s);
    }
    {
        // Declared before the page, which keeps a reference to it, so that it is destroyed after
        // the page.
        NoticeReadStore reads(client->settings, client->auth);
        NoticesPage page(client->api, client->queue, client->school, client->auth, reads);
        page.resize(1280, 820);
        page.show();
        ShotRig::settle(page, 0);
        save(page, u"notices.png"_s);
        // Row 1 is the second row, so the seeded list must show at least two notices; an empty
        // record would open nothing.
        page.openNotice(page.table()->recordShown(1));
        save(page, u"notices-detail.png"_s);
        page.detailDialog()->close();
        page.publishButton()->click();
        PublishNoticeDialog *dialog = page.publishDialog();
        // Fields are found by object name; findChild() returns null if the dialog names them
        // differently, so both sides must change together.
        dialog->modal()->findChild<QLineEdit *>(u"publishHeader"_s)->setText(u"Mid-Term Resumption Notice"_s);
        dialog->modal()
            ->findChild<QPlainTextEdit *>(u"publishMessage"_s)
            ->setPlainText(u"School resumes on Monday 13 April at 7:45."_s);
        // The form is never submitted here, so the page's publish() does not run and no upload
        // starts.
        dialog->setFile(u"/home/staff/Documents/Term timetable.pdf"_s);
        save(page, u"notices-publish.png"_s);
    }
    return 0;
}
