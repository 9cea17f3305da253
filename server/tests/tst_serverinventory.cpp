// The stock register: what each write checks, what it does to the stock and its status,
// that no issue takes more than the stock, and who may write.
#include "demoserver.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The compact form puts the whole request body on one line, with no padding to matter in a
// comparison or a log.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Builds a complete record that the server accepts as it stands, so a test can spoil one field and
// know that the refusal is due to that field. The default threshold of 5 decides the expected
// status: 10 copies are in stock, 4 are low.
QJsonObject newItem(const QString &name, double quantity, double minThreshold = 5, double unitCost = 100)
{
    return { { u"itemName"_s, name },         { u"category"_s, u"Textbooks"_s },
             { u"quantity"_s, quantity },     { u"minThreshold"_s, minThreshold },
             { u"unit"_s, u"copies"_s },      { u"unitCost"_s, unitCost },
             { u"location"_s, u"Store A"_s }, { u"supplier"_s, u"Lagos Books"_s } };
}

} // namespace

// The tests share one running server and its stock, so items made by one test or data row are
// still there for the next. Item names therefore have to differ wherever a test looks its item up
// by name.
class ServerInventoryTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void badItemsAreRefused_data();
    void badItemsAreRefused();
    void stockMovesAndStatusFollows();
    void issuesAboveTheStockAreRefused_data();
    void issuesAboveTheStockAreRefused();
    void editKeepsTheQuantity();
    void rights_data();
    void rights();
    void unknownItemsAreNotFound();

private:
    QJsonObject item(const QString &name);
    // Creates an item as the director and returns its id, which the tests put into the paths of
    // later requests.
    QString add(const QJsonObject &fields);

    DemoServer m_server;
    // Used for setting up and for reading back, so that those steps do not depend on the rights of
    // the role under test.
    QString m_director;
};

void ServerInventoryTest::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, and the server's log then says why.
    // The token can only be asked for once the server is up.
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_director = m_server.tokenFor(u"director"_s);
}

void ServerInventoryTest::cleanupTestCase()
{
    // A non-zero result from the shutdown fails the run even if the tests themselves passed.
    QCOMPARE(m_server.terminate(), 0);
}

QJsonObject ServerInventoryTest::item(const QString &name)
{
    // The list is fetched anew on each call, so the tests check what the register now holds and
    // not what the reply to a write claimed. The limit has to stay above the number of items the
    // whole run creates.
    const QJsonArray items
        = m_server.api().get(u"/inventory?limit=500"_s, m_director).at(u"data.items"_s).toArray();
    for (const QJsonValue &record : items) {
        // The first match wins, so a second item of the same name would go unnoticed.
        if (record[u"itemName"_s].toString() == name)
            return record.toObject();
    }
    return {};
}

QString ServerInventoryTest::add(const QJsonObject &fields)
{
    const ServerReply reply = m_server.api().post(u"/inventory"_s, json(fields), m_director);
    // Any status but 201 gives an empty id, which would make a wrong path if a caller went on to
    // use it.
    return reply.status == 201 ? reply.at(u"data._id"_s).toString() : QString();
}

void ServerInventoryTest::badItemsAreRefused_data()
{
    QTest::addColumn<QString>("field");
    // A JSON value as the column type lets one table hold numbers and text, which the wrong-type
    // row needs.
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("status");

    QTest::newRow("negative quantity") << u"quantity"_s << QJsonValue(-1) << 422;
    // A fraction just below zero: cutting it to a whole number before the check would give 0 and
    // let it pass.
    QTest::newRow("negative threshold") << u"minThreshold"_s << QJsonValue(-0.5) << 422;
    QTest::newRow("negative cost") << u"unitCost"_s << QJsonValue(-200) << 422;
    QTest::newRow("blank name") << u"itemName"_s << QJsonValue(u"   "_s) << 422;
    QTest::newRow("unknown category") << u"category"_s << QJsonValue(u"Weapons"_s) << 422;
    // The wrong JSON type is answered with 400, while a value of the right type that breaks a rule
    // gets 422.
    QTest::newRow("quantity as text") << u"quantity"_s << QJsonValue(u"12"_s) << 400;
}

void ServerInventoryTest::badItemsAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(int, status);

    QJsonObject fields = newItem(u"Refused item"_s, 3);
    // Inserting under an existing key replaces its value, so the other seven fields stay valid.
    fields.insert(field, value);
    const ServerReply reply = m_server.api().post(u"/inventory"_s, json(fields), m_director);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.message().isEmpty());
    // A refusal must store nothing. Most rows send this same name, so an item left by one row
    // would also fail later ones.
    QVERIFY(item(u"Refused item"_s).isEmpty());
}

void ServerInventoryTest::stockMovesAndStatusFollows()
{
    // The stock runs 10 - 6 = 4, then 4 - 4 = 0, then 0 + 2.5 = 2.5, against a threshold of 5.
    // That takes the status from in stock to low, to out, and back to low.
    const QString id = add(newItem(u"Basic Science JSS1"_s, 10, 5, 1500));
    QVERIFY(!id.isEmpty());
    QCOMPARE(item(u"Basic Science JSS1"_s).value(u"status"_s).toString(), u"in_stock"_s);

    // The spaces around the recipient are deliberate: the movement read back below must hold the
    // trimmed name.
    const ServerReply issued = m_server.api().patch(
        u"/inventory/%1/issue"_s.arg(id),
        json({ { u"quantity"_s, 6 }, { u"issuedTo"_s, u"  JSS 1 A "_s }, { u"note"_s, u"term start"_s } }),
        m_director);
    QCOMPARE(issued.status, 200);
    QJsonObject now = item(u"Basic Science JSS1"_s);
    QCOMPARE(now.value(u"quantity"_s).toDouble(), 4.0);
    QCOMPARE(now.value(u"status"_s).toString(), u"low_stock"_s);

    // Issuing exactly what is left is allowed. The resulting zero has a status of its own and does
    // not count as low stock.
    QCOMPARE(m_server.api()
                 .patch(u"/inventory/%1/issue"_s.arg(id),
                        json({ { u"quantity"_s, 4 }, { u"issuedTo"_s, u"JSS 1 B"_s } }), m_director)
                 .status,
             200);
    QCOMPARE(item(u"Basic Science JSS1"_s).value(u"status"_s).toString(), u"out_of_stock"_s);

    // A restock may be a fraction, unlike an issue. Its fields are sent as addedQuantity and notes
    // but come back in the movement as quantity and note.
    const ServerReply restocked
        = m_server.api().patch(u"/inventory/%1/restock"_s.arg(id),
                               json({ { u"addedQuantity"_s, 2.5 }, { u"notes"_s, u"INV-7"_s } }), m_director);
    QCOMPARE(restocked.status, 200);
    now = item(u"Basic Science JSS1"_s);
    QCOMPARE(now.value(u"quantity"_s).toDouble(), 2.5);
    QCOMPARE(now.value(u"status"_s).toString(), u"low_stock"_s);

    const QJsonArray movements = now.value(u"movements"_s).toArray();
    QCOMPARE(movements.size(), 4); // the opening stock, two issues and the restock, oldest first
    QCOMPARE(movements.at(1)[u"type"_s].toString(), u"issue"_s);
    QCOMPARE(movements.at(1)[u"issuedTo"_s].toString(), u"JSS 1 A"_s);
    QCOMPARE(movements.at(3)[u"type"_s].toString(), u"restock"_s);
    QCOMPARE(movements.at(3)[u"quantity"_s].toDouble(), 2.5);
    QCOMPARE(movements.at(3)[u"note"_s].toString(), u"INV-7"_s);
}

void ServerInventoryTest::issuesAboveTheStockAreRefused_data()
{
    QTest::addColumn<QJsonObject>("issue");
    QTest::addColumn<QString>("message");

    // The expected message takes its number from the stock of 10 and its unit from the item's own
    // unit field.
    QTest::newRow("above the stock") << QJsonObject { { u"quantity"_s, 12 }, { u"issuedTo"_s, u"JSS 2"_s } }
                                     << u"Only 10 copies in stock."_s;
    // 2.5 is well within the stock of 10, so only the whole-number rule can refuse it.
    QTest::newRow("fraction") << QJsonObject { { u"quantity"_s, 2.5 }, { u"issuedTo"_s, u"JSS 2"_s } }
                              << u"Enter a whole number greater than zero."_s;
    // Plain subtraction would turn this issue into a gain: 10 - (-3) = 13.
    QTest::newRow("negative") << QJsonObject { { u"quantity"_s, -3 }, { u"issuedTo"_s, u"JSS 2"_s } }
                              << u"Enter a whole number greater than zero."_s;
    QTest::newRow("no recipient") << QJsonObject { { u"quantity"_s, 1 }, { u"issuedTo"_s, u" "_s } }
                                  << u"Say who received the items."_s;
}

void ServerInventoryTest::issuesAboveTheStockAreRefused()
{
    QFETCH(QJsonObject, issue);
    QFETCH(QString, message);

    // The row's tag keeps the names apart, since the items of earlier rows are still in the
    // register.
    const QString name = u"Issue check "_s + QString::fromLatin1(QTest::currentDataTag());
    const QString id = add(newItem(name, 10));
    const ServerReply reply = m_server.api().patch(u"/inventory/%1/issue"_s.arg(id), json(issue), m_director);
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.message(), message);
    // The refused issue must leave both the stock and its history alone. The one movement is the
    // opening stock.
    const QJsonObject now = item(name);
    QCOMPARE(now.value(u"quantity"_s).toDouble(), 10.0);
    QCOMPARE(now.value(u"movements"_s).toArray().size(), 1);
}

void ServerInventoryTest::editKeepsTheQuantity()
{
    const QString id = add(newItem(u"Lab stools"_s, 20, 5, 3000));
    // The quantity of 999 is sent to be ignored. With the kept 20 and the new threshold of 25 the
    // item is low; had 999 been taken, it would be in stock.
    QJsonObject edited = newItem(u"Lab stools (metal)"_s, 999, 25, 3500);
    // A blank unit is accepted and replaced by a default, unlike a blank name.
    edited.insert(u"unit"_s, u"  "_s);
    const ServerReply reply = m_server.api().put(u"/inventory/"_s + id, json(edited), m_director);
    QCOMPARE(reply.status, 200);
    // Finding the item under its new name also proves the rename.
    const QJsonObject now = item(u"Lab stools (metal)"_s);
    QCOMPARE(now.value(u"quantity"_s).toDouble(), 20.0);
    QCOMPARE(now.value(u"unit"_s).toString(), u"units"_s);
    // The new threshold puts the same stock below the alert.
    QCOMPARE(now.value(u"status"_s).toString(), u"low_stock"_s);
}

void ServerInventoryTest::rights_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("write");
    // Removal has its own column because the two officers may add and restock but not remove.
    QTest::addColumn<int>("remove");

    QTest::newRow("principal") << u"principal"_s << 201 << 200;
    QTest::newRow("admin officer") << u"admin-officer"_s << 201 << 403;
    QTest::newRow("finance officer") << u"finance-officer"_s << 201 << 403;
    QTest::newRow("teacher") << u"teacher"_s << 403 << 403;
    QTest::newRow("librarian") << u"librarian"_s << 403 << 403;
}

void ServerInventoryTest::rights()
{
    QFETCH(QString, role);
    QFETCH(int, write);
    QFETCH(int, remove);

    const QString token = m_server.tokenFor(role);
    const ServerReply added
        = m_server.api().post(u"/inventory"_s, json(newItem(u"Chairs for "_s + role, 4)), token);
    QCOMPARE(added.status, write);
    // The director adds a second item, so a role that may not create still has a real one to
    // restock and remove. Its 403 then comes from its rights and not from a missing item.
    const QString id = add(newItem(u"Desks for "_s + role, 4));
    const ServerReply restocked = m_server.api().patch(u"/inventory/%1/restock"_s.arg(id),
                                                       json({ { u"addedQuantity"_s, 1 } }), token);
    // Restocking follows the same right as creating, but answers 200 because no new item is made.
    QCOMPARE(restocked.status, write == 201 ? 200 : 403);
    const ServerReply removed = m_server.api().remove(u"/inventory/"_s + id, token);
    QCOMPARE(removed.status, remove);
    if (remove == 403)
        QVERIFY(!removed.message().isEmpty());
    QCOMPARE(item(u"Desks for "_s + role).isEmpty(), remove == 200);
}

void ServerInventoryTest::unknownItemsAreNotFound()
{
    // The body is valid and the director may write, which leaves the unknown id as the reason for
    // the refusal.
    QCOMPARE(m_server.api()
                 .put(u"/inventory/ffffffffffffffffffffffff"_s, json(newItem(u"X"_s, 1)), m_director)
                 .status,
             404);
    QCOMPARE(m_server.api()
                 .patch(u"/inventory/ffffffffffffffffffffffff/issue"_s,
                        json({ { u"quantity"_s, 1 }, { u"issuedTo"_s, u"A"_s } }), m_director)
                 .status,
             404);
}

// Runs the tests with a core application only, so no display is needed. The include below it
// brings in the meta-object code for a class declared in a source file.
QTEST_GUILESS_MAIN(ServerInventoryTest)
#include "tst_serverinventory.moc"
