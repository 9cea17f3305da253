// Pictures of the academic period screen for the documentation: signs in to a
// freshly seeded reference server and saves each pane, and one dialog, as PNG.
//     academicperiodshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "academic/period/academicperiodpage.h"
#include "academic/period/createsessiondialog.h"
#include "academic/period/createtermdialog.h"
#include "academic/tests/academicperioddriver.h"
#include "kit/datefield.h"
#include "kit/modaldialog.h"
#include "kit/theme.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"
#include "workspace/workspacestore.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using AcademicPeriodRules::Pane;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    if (argc < 2) {
        std::fputs("usage: academicperiodshots <folder>\n", stderr);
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
    client.school.setAcademicPeriod(u"2025/2026"_s, u"Second Term"_s);
    WorkspaceStore workspace(client.settings);

    AcademicPeriodPage page(client.api, client.queue, client.school, workspace, u"session"_s);
    page.resize(1280, 820);
    page.show();
    AcademicPeriodDriver::settle(page);
    QTest::qWait(800); // the page fades in
    const auto save = [&](const QString &name) {
        QApplication::processEvents();
        page.grab().save(folder.filePath(name));
    };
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
    picture.save(folder.filePath(u"date-field.png"_s));
    page.termDialog()->closeAndClear();
    page.setPane(Pane::Sessions);

    // Without the server: the write is kept on this computer and the screen says so.
    server.terminate();
    AcademicPeriodDriver::saveSession(page, u"2026/2027"_s, QDate(2026, 9, 7), QDate(2027, 7, 23));
    if (!QTest::qWaitFor([&page] { return !page.sessionDialog()->isOpen(); }, 15000))
        return 1;
    AcademicPeriodDriver::settle(page);
    save(u"academic-period-saved-offline.png"_s);
    return 0;
}
