// The profile frame: the heading and facts as written, the focus on Close and back on what opened
// it, Escape closing, and an action that closes the profile before it runs on the record.
#include "kit/modaldialog.h"
#include "kit/profiledialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A screen's profile as small as it gets: a name, one fact and one action.
class NameProfile final : public ProfileDialog
{
public:
    // The action captures the unfinished object, which is fine because it runs on a click, after
    // construction, when the members declared below m_act exist too.
    explicit NameProfile(QWidget *host)
        : ProfileDialog(host, u"Profile"_s, u"nameProfile"_s)
        , m_town(addFact(u"Town:"_s, u"profileTown"_s))
        , m_act(addAction(u"Act"_s, u"profileAct"_s, [this](const QJsonObject &record) {
            m_actedOn = record;
            m_openWhenActing = isOpen();
        }))
    { }

    // The town is set on every call, even when the record has none: a missing value reads as an
    // empty text, which clears the town of the record before.
    void showFor(const QJsonObject &record)
    {
        m_town->setText(record.value("town"_L1).toString());
        showRecord(record,
                   { u"AO"_s, record.value("name"_L1).toString(), u"ID 7"_s, u"active"_s,
                     StatusPill::Tone::Positive });
    }

    QLabel *m_town;
    QPushButton *m_act;
    QJsonObject m_actedOn;
    // Starts as true so that the test passes only if the action has really run and found the
    // profile closed.
    bool m_openWhenActing = true;
};

} // namespace

class TestProfileDialog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheRecordAsWritten();
    void escapeClosesAndTheFocusGoesBack();
    void anActionClosesTheProfileFirst();

private:
    // The widget comes first because the button is built with it as parent, and members are made
    // in the order they are declared. The parent deletes the button.
    struct Window
    {
        QWidget widget;
        QPushButton *opener = new QPushButton(u"Open"_s, &widget);
    };
    void showWindow(Window &window);
};

void TestProfileDialog::showWindow(Window &window)
{
    (new QVBoxLayout(&window.widget))->addWidget(window.opener);
    window.widget.resize(1000, 700);
    window.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
    // Gives the focus a known place before the profile opens, so that a test can check that
    // closing brings it back there.
    window.opener->setFocus();
}

void TestProfileDialog::showsTheRecordAsWritten()
{
    Window window;
    showWindow(window);
    NameProfile profile(window.opener);
    profile.showFor({ { u"name"_s, u"<b>Ada</b> Obi"_s }, { u"town"_s, u"<i>Ikeja</i>"_s } });
    QVERIFY(profile.isOpen());
    for (const QString &name : { u"profileName"_s, u"profileSubtitle"_s, u"profileTown"_s }) {
        QLabel *label = profile.modal()->findChild<QLabel *>(name);
        QVERIFY2(label, qPrintable(name));
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QCOMPARE(profile.modal()->findChild<QLabel *>(u"profileName"_s)->text(), u"<b>Ada</b> Obi"_s);
    QCOMPARE(profile.m_town->text(), u"<i>Ikeja</i>"_s);
    QCOMPARE(profile.statusPill()->text(), u"active"_s);
    QCOMPARE(profile.statusPill()->property("tone").toString(), u"positive"_s);

    // Shown again for another record, the heading has one pill, the new one.
    profile.close();
    profile.showFor({ { u"name"_s, u"Bola"_s } });
    // The first profile's pill must be gone by now, not just hidden, since findChildren() would
    // count it too.
    QCOMPARE(profile.modal()->findChildren<QLabel *>(u"statusPill"_s).size(), 1);
    QVERIFY(profile.m_town->text().isEmpty());
}

void TestProfileDialog::escapeClosesAndTheFocusGoesBack()
{
    Window window;
    showWindow(window);
    NameProfile profile(window.opener);
    profile.showFor({ { u"name"_s, u"Ada"_s } });
    QCOMPARE(QApplication::focusWidget(), profile.closeButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(profile.modal()->isAncestorOf(QApplication::focusWidget()));
    // Sent to whatever Tab moved the focus to, so Escape has to work from inside the dialog and
    // not just from where the focus began.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!profile.isOpen());
    // Closing also empties the record, so nothing of the last one is left to be read from a closed
    // profile.
    QVERIFY(profile.record().isEmpty());
    QCOMPARE(QApplication::focusWidget(), window.opener);
}

void TestProfileDialog::anActionClosesTheProfileFirst()
{
    Window window;
    showWindow(window);
    NameProfile profile(window.opener);
    const QJsonObject ada { { u"_id"_s, u"s1"_s }, { u"name"_s, u"Ada"_s } };
    profile.showFor(ada);
    profile.m_act->click();
    // The action gets the full record although closing empties the profile's own, so the record
    // has to be taken before the profile closes.
    QCOMPARE(profile.m_actedOn, ada);
    QVERIFY(!profile.m_openWhenActing);
    QVERIFY(!profile.isOpen());
}

QTEST_MAIN(TestProfileDialog)
#include "tst_profiledialog.moc"
