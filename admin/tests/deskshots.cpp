// Pictures of the complaints desk, the activity log and the branch campuses for the
// documentation: signs in to a freshly seeded reference server and saves each screen,
// and its main dialogs, as PNG.
//     deskshots <folder> [width height]      (with QT_QPA_PLATFORM=offscreen)
#include "admin/activitylog/activitylogpage.h"
#include "admin/branches/branchdialog.h"
#include "admin/branches/branchespage.h"
#include "admin/branches/branchrules.h"
#include "admin/complaints/complaintspage.h"
#include "admin/complaints/threaddialog.h"
#include "kit/modaldialog.h"
#include "kit/paginationbar.h"
#include "kit/recordtable.h"
#include "testsupport/shotrig.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Each page is pictured once it has read its lists and faded in.
constexpr int FadeInMs = 800;

int main(int argc, char *argv[])
{
    ShotRig rig(argc, argv);
    if (const int failed
        = rig.start("usage: deskshots <folder> [width height]\n", ShotRig::Route::ThroughProxy))
        return failed;
    const QSize size
        = argc >= 4 ? QSize(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt()) : QSize(1280, 820);
    const QString suffix = argc >= 4 ? u"-%1x%2"_s.arg(size.width()).arg(size.height()) : QString();
    CoreStores *client = rig.signIn(u"director"_s);
    if (!client)
        return 1;
    client->school.setSchool(client->auth.user().value_or(QJsonObject {}).value(u"school"_s).toObject());
    const auto save = [&](QWidget &page, const QString &name) { rig.save(page, name + suffix + u".png"_s); };

    {
        ComplaintsPage page(client->api, client->queue, client->school, u"director"_s);
        page.resize(size);
        page.show();
        ShotRig::settle(page, FadeInMs);
        save(page, u"complaints"_s);
        page.openThread(page.table()->recordShown(0));
        QTest::qWait(200);
        save(page, u"complaints-thread"_s);
    }
    {
        ActivityLogPage page(client->api, client->queue, client->school);
        page.resize(size);
        page.show();
        ShotRig::settle(page, FadeInMs);
        save(page, u"activity-log"_s);
    }
    {
        BranchesPage page(client->api, client->queue, client->school);
        page.resize(size);
        page.show();
        ShotRig::settle(page, FadeInMs);
        save(page, u"branches"_s);
        page.addButton()->click();
        page.addDialog()->modal()->findChild<QLineEdit *>(u"branchEmail"_s)->setText(u"lekki.school"_s);
        page.addDialog()->modal()->findChild<QLineEdit *>(u"branchName"_s)->setText(u"Ajah Campus"_s);
        page.addDialog()->saveButton()->click();
        QTest::qWait(200);
        save(page, u"branches-add"_s);
        page.addDialog()->closeAndClear();

        // Offline, a search the computer never loaded is not shown as the first page.
        rig.proxy().setUpstreamPort(0);
        rig.server().terminate();
        page.searchField()->setText(u"Ibadan"_s);
        QTest::qWait(BranchRules::searchPauseMs + 100);
        ShotRig::settle(page, FadeInMs);
        save(page, u"branches-offline-search"_s);
    }
    return 0;
}
