// The staff directory against a scripted server: cards and their actions by the user's role,
// the role filter, the form's checks, sign-in details after a creation and resets that need a connection.
#include "core/schoolstore.h"
#include "kit/cardgrid.h"
#include "kit/confirmdialog.h"
#include "kit/modaldialog.h"
#include "people/staff/staffdialog.h"
#include "people/staff/staffpage.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QByteArray staff = R"({"staffMembers":[
  {"_id":"d1","firstName":"Grace","surname":"Adeyemi","staffType":"director","status":"active","email":"d@s.ng"},
  {"_id":"p1","firstName":"Musa","surname":"Bello","staffType":"principal","status":"active","email":"p@s.ng"},
  {"_id":"t1","firstName":"<b>Ada</b>","surname":"Obi","staffType":"Teacher","status":"inactive","email":"t@s.ng",
   "subjectAssign":[{"subject":{"subjectName":"Basic Science"}}]}]})";

bool settle(const StaffPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000);
}

QWidget *cardOf(const StaffPage &page, const QString &name)
{
    for (QWidget *card : page.grid()->cards()) {
        if (card->findChild<QLabel *>(u"staffName"_s)->text() == name)
            return card;
    }
    return nullptr;
}

} // namespace

class TestStaffPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void actionsFollowTheUsersRank();
    void roleFilterIgnoresCase();
    void formNeedsAnEmail();
    void creationShowsTheTemporaryPassword();
    void resetNeedsAConnection();

private:
    std::unique_ptr<StaffPage> openPage(const QString &role);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
};

void TestStaffPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_server->route("GET", "/staff", ScriptedResponse { 200, staff });
    m_server->route("POST", "/staff/create",
                    ScriptedResponse { 201, R"({"message":"Added.","temporaryPassword":"Kp7wXq2mRt9z",
                        "emailSent":false,"staff":{"firstName":"Bola","surname":"Ade","email":"bola@s.ng"}})" });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
}

void TestStaffPage::cleanup()
{
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

std::unique_ptr<StaffPage> TestStaffPage::openPage(const QString &role)
{
    auto page = std::make_unique<StaffPage>(m_stores->api, m_stores->queue, m_stores->school,
                                            QJsonObject { { u"_id"_s, u"me"_s }, { u"staffType"_s, role } });
    page->resize(1300, 900);
    page->show();
    if (!settle(*page))
        qWarning("the directory did not load");
    return page;
}

void TestStaffPage::actionsFollowTheUsersRank()
{
    const auto officer = openPage(u"admin-officer"_s);
    QCOMPARE(officer->grid()->shownCount(), 3);
    QVERIFY(!cardOf(*officer, u"Musa Bello"_s)->findChild<QPushButton *>(u"editStaff"_s));
    QVERIFY(!cardOf(*officer, u"Grace Adeyemi"_s)->findChild<QPushButton *>(u"resetPassword"_s));
    QVERIFY(cardOf(*officer, u"<b>Ada</b> Obi"_s)->findChild<QPushButton *>(u"editStaff"_s));
    QCOMPARE(cardOf(*officer, u"<b>Ada</b> Obi"_s)->findChild<QLabel *>(u"staffName"_s)->textFormat(),
             Qt::PlainText);

    const auto principal = openPage(u"principal"_s);
    QVERIFY(!cardOf(*principal, u"Grace Adeyemi"_s)->findChild<QPushButton *>(u"toggleStatus"_s));
    QVERIFY(cardOf(*principal, u"<b>Ada</b> Obi"_s)->findChild<QPushButton *>(u"toggleStatus"_s));
}

void TestStaffPage::roleFilterIgnoresCase()
{
    const auto page = openPage(u"director"_s);
    page->roleFilter()->setCurrentIndex(page->roleFilter()->findData(u"teacher"_s));
    QCOMPARE(page->grid()->shownCount(), 1);
    page->roleFilter()->setCurrentIndex(0);
    page->searchField()->setText(u"basic science"_s);
    QCOMPARE(page->grid()->shownCount(), 1);
}

void TestStaffPage::formNeedsAnEmail()
{
    const auto page = openPage(u"director"_s);
    page->addButton()->click();
    ModalDialog *modal = page->staffDialog()->modal();
    modal->findChild<QLineEdit *>(u"staffFirstName"_s)->setText(u"Bola"_s);
    modal->findChild<QLineEdit *>(u"staffSurname"_s)->setText(u"Ade"_s);
    modal->findChild<QLineEdit *>(u"staffNumber"_s)->setText(u"STF/040"_s);
    modal->findChild<QLineEdit *>(u"staffPhone"_s)->setText(u"08031234567"_s);
    page->staffDialog()->saveButton()->click();
    QVERIFY(page->staffDialog()->error().contains(u"e-mail"_s));
    QVERIFY(m_server->requestsTo("/staff/create").isEmpty());
}

void TestStaffPage::creationShowsTheTemporaryPassword()
{
    const auto page = openPage(u"director"_s);
    page->addButton()->click();
    ModalDialog *modal = page->staffDialog()->modal();
    modal->findChild<QLineEdit *>(u"staffFirstName"_s)->setText(u"Bola"_s);
    modal->findChild<QLineEdit *>(u"staffSurname"_s)->setText(u"Ade"_s);
    modal->findChild<QLineEdit *>(u"staffNumber"_s)->setText(u"STF/040"_s);
    modal->findChild<QLineEdit *>(u"staffEmail"_s)->setText(u"bola@s.ng"_s);
    modal->findChild<QLineEdit *>(u"staffPhone"_s)->setText(u"08031234567"_s);
    page->staffDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([&page] { return !page->credentialsShown().isEmpty(); }, 15000));
    QCOMPARE(page->credentialsShown(), QStringList { u"Bola Ade · bola@s.ng · Kp7wXq2mRt9z"_s });
    const QJsonObject sent
        = QJsonDocument::fromJson(m_server->requestsTo("/staff/create").first().body).object();
    QCOMPARE(sent.value(u"email"_s).toString(), u"bola@s.ng"_s);
    QCOMPARE(sent.value(u"staffType"_s).toString(), u"teacher"_s);
}

void TestStaffPage::resetNeedsAConnection()
{
    const auto page = openPage(u"director"_s);
    m_stores->school.setOfflineMode(true);
    cardOf(*page, u"<b>Ada</b> Obi"_s)->findChild<QPushButton *>(u"resetPassword"_s)->click();
    QVERIFY(!page->resetDialog()->isOpen());
    const QList<QMessageBox *> boxes = page->findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->text(), u"Resetting a password needs an internet connection."_s);
}

QTEST_MAIN(TestStaffPage)
#include "tst_staffpage.moc"
