// Pictures of the subscription screen for the documentation: signs in as the director of a freshly
// seeded reference server and saves the screen and the renewal dialog with its link as PNG.
//     subscriptionshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "finance/subscription/renewdialog.h"
#include "finance/subscription/subscriptionpage.h"
#include "testsupport/shotrig.h"

#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    ShotRig rig(argc, argv);
    if (const int failed = rig.start("usage: subscriptionshots <folder>\n"))
        return failed;
    CoreStores *client = rig.signIn(u"director"_s);
    if (!client)
        return 1;
    const auto save = [&rig](QWidget &window, const QString &name) {
        QTest::qWait(300);
        rig.save(window, name);
    };

    QWidget window;
    // Pictures never open a browser.
    SubscriptionPage page(
        client->api, client->queue, client->school, [](const QUrl &) { return true; }, &window);
    window.resize(1366, 768);
    page.resize(1366, 768);
    window.show();
    const auto settled
        = [&page] { return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000); };
    if (!settled())
        return 1;
    save(window, u"subscription.png"_s);

    page.renewButton()->click();
    page.renewDialog()->saveButton()->click();
    if (!QTest::qWaitFor([&page] { return page.renewDialog()->openButton()->isVisibleTo(&page); }, 15000)
        || !settled())
        return 1;
    save(window, u"subscription-renewal.png"_s);
    return 0;
}
