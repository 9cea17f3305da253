// Pictures of the academic period screen for the documentation: signs in to a
// freshly seeded reference server and saves each pane, and one dialog, as PNG.
//     academicperiodshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "academic/period/academicperiodpage.h"
#include "academic/period/createsectiondialog.h"
#include "academic/period/createsessiondialog.h"
#include "academic/period/createtermdialog.h"
#include "academic/period/periodeditors.h"
#include "academic/tests/academicperioddriver.h"
#include "core/views/offlinechangespanel.h"
#include "kit/datefield.h"
#include "kit/modaldialog.h"
#include "kit/waitingchoices.h"
#include "kit/writeeditors.h"
#include "kit/writenotice.h"
#include "testsupport/shotrig.h"
#include "testsupport/waitfor.h"
#include "workspace/workspacestore.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using AcademicPeriodRules::Pane;

int main(int argc, char *argv[])
{
    ShotRig rig(argc, argv);
    // The server comes back on another port later on; the client keeps its address.
    if (const int failed = rig.start("usage: academicperiodshots <folder>\n", ShotRig::Route::ThroughProxy))
        return failed;
    CoreStores *client = rig.signIn(u"director"_s);
    if (!client)
        return 1;
    client->school.setAcademicPeriod(u"2025/2026"_s, u"Second Term"_s);
    WorkspaceStore workspace(client->settings);
    for (WriteKind &kind : AcademicPeriodRules::writeKinds())
        client->queue.catalog().add(std::move(kind));
    WriteEditors editors(client->queue, client->sync);
    PeriodEditors::addTo(editors, client->api, client->queue);

    AcademicPeriodPage page(client->api, client->queue, client->school, workspace, u"session"_s);
    page.resize(1280, 820);
    page.show();
    ShotRig::settle(page, 800); // the page fades in
    const auto save = [&](const QString &name) { rig.save(page, name); };
    save(u"academic-period.png"_s);
    page.setPane(Pane::Terms);
    save(u"academic-period-terms.png"_s);
    page.setPane(Pane::Sections);
    save(u"academic-period-sections.png"_s);
    page.setPane(Pane::Sessions);
    AcademicPeriodDriver::saveSession(page, u"25/26"_s, {}, {});
    save(u"academic-period-dialog.png"_s);
    page.sessionDialog()->closeAndClear();

    // A date typed, the other being chosen: the calendar opens on this month.
    page.setPane(Pane::Terms);
    page.createButton()->click();
    ModalDialog *termDialog = page.termDialog()->modal();
    QTest::keyClicks(termDialog->findChild<DateField *>(u"termStart"_s)->editor(), u"2026-01-12"_s);
    auto *termEnd = termDialog->findChild<DateField *>(u"termEnd"_s);
    termEnd->openCalendar();
    QTest::qWait(300);
    QPixmap picture = page.grab();
    {
        // The calendar is a window of its own: drawn over the page where it stands.
        QPainter painter(&picture);
        QWidget *calendar = termEnd->calendar()->window();
        painter.drawPixmap(page.mapFromGlobal(calendar->pos()), calendar->grab());
    }
    rig.save(picture, u"date-field.png"_s);
    page.termDialog()->closeAndClear();
    page.setPane(Pane::Sessions);

    // Without the server: the write is kept on this computer and the screen says so.
    rig.proxy().setUpstreamPort(0);
    rig.server().terminate();
    AcademicPeriodDriver::saveSession(page, u"2026/2027"_s, QDate(2026, 9, 7), QDate(2027, 7, 23));
    if (!QTest::qWaitFor([&page] { return !page.sessionDialog()->isOpen(); }, 15000))
        return 1;
    AcademicPeriodDriver::settle(page);
    save(u"academic-period-saved-offline.png"_s);

    // A year set up offline: its term under the waiting session, a section, and a session the
    // server already has, with a term under it.
    page.setPane(Pane::Terms);
    AcademicPeriodDriver::saveTerm(page, u"1st"_s, u"2026/2027"_s, QDate(2026, 9, 7), QDate(2026, 12, 11));
    if (!QTest::qWaitFor([&page] { return !page.termDialog()->isOpen(); }, 15000))
        return 1;
    AcademicPeriodDriver::saveSection(page, u"Adult Literacy"_s);
    if (!QTest::qWaitFor([&page] { return !page.sectionDialog()->isOpen(); }, 15000))
        return 1;
    AcademicPeriodDriver::saveSession(page, u"2024/2025"_s, QDate(2024, 9, 9), QDate(2025, 7, 25));
    if (!QTest::qWaitFor([&page] { return !page.sessionDialog()->isOpen(); }, 15000))
        return 1;
    AcademicPeriodDriver::openTermDialog(page);
    auto *sessions = page.termDialog()->modal()->findChild<QComboBox *>(u"termSession"_s);
    sessions->setCurrentIndex(sessions->findText(WaitingChoices::text(u"2024/2025"_s)));
    page.termDialog()->modal()->findChild<DateField *>(u"termStart"_s)->setDate(QDate(2025, 4, 28));
    page.termDialog()->modal()->findChild<DateField *>(u"termEnd"_s)->setDate(QDate(2025, 7, 25));
    page.termDialog()->saveButton()->click();
    if (!QTest::qWaitFor([&page] { return !page.termDialog()->isOpen(); }, 15000))
        return 1;
    page.setPane(Pane::Terms);
    page.writeNotice()->clear();
    AcademicPeriodDriver::settle(page);
    save(u"academic-period-waiting-strip.png"_s);

    // The server back: the year goes through, the session it already had is refused and its term waits.
    if (!rig.server().restart())
        return 1;
    rig.proxy().setUpstreamPort(quint16(rig.server().port()));
    QuilloryTest::waitFor(client->sync.reconnect());
    AcademicPeriodDriver::settle(page);
    page.setPane(Pane::Sessions);
    OfflineChangesPanel panel(client->queue, client->school, client->sync, editors, &page);
    panel.move(page.width() - OfflineChangesPanel::panelWidth - 16, page.height() - panel.height() - 16);
    panel.show();
    panel.raise();
    QTest::qWait(200);
    save(u"offline-changes-panel.png"_s);
    return 0;
}
