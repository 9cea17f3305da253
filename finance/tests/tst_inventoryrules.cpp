// The stock register's rules: figures, form checks in their order, and what each write sends.
#include "finance/inventory/inventoryrules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a stored item with just the fields the rules read most. The status is whatever the caller
// passes and is not worked out from the quantity, so item(0) would still say in_stock. Location,
// threshold and movements are left out, and a test that needs one inserts it.
QJsonObject item(double quantity, const QString &unit = u"units"_s, double unitCost = 0,
                 const QString &status = u"in_stock"_s)
{
    return { { u"_id"_s, u"i1"_s }, { u"itemName"_s, u"Chairs"_s }, { u"quantity"_s, quantity },
             { u"unit"_s, unit },   { u"unitCost"_s, unitCost },    { u"status"_s, status } };
}

} // namespace

// The rules are plain functions from form text and stored items to figures, messages and writes,
// so these tests need no server, stores or page. A check returns the message to show, and an empty
// string means the input is accepted.
class TestInventoryRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void summaryOverEveryItem();
    void issueProblem_data();
    void issueProblem();
    void restockProblem_data();
    void restockProblem();
    void itemProblem_data();
    void itemProblem();
    void newItemDefaults();
    void stockWritesSendTheirFields();
    void statusText_data();
    void statusText();
    void movementsNewestFirstAtMostEight();
    void search_data();
    void search();
};

void TestInventoryRules::initTestCase()
{
    // Set once for all tests, because the summary test compares an amount written as ₦21,000.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
}

void TestInventoryRules::summaryOverEveryItem()
{
    // 10 × 1500 and 3 × 2000 make 21,000, and 0 × 900 adds nothing. The last item has no quantity,
    // cost or status: it counts as an item worth 0, but not as out of stock, so a missing quantity
    // is not mistaken for an empty shelf.
    const InventoryRules::Summary summary = InventoryRules::summarise(
        { item(10, u"copies"_s, 1500), item(3, u"sets"_s, 2000, u"low_stock"_s),
          item(0, u"units"_s, 900, u"out_of_stock"_s), QJsonObject { { u"itemName"_s, u"No numbers"_s } } });
    QCOMPARE(summary.items, 4);
    QCOMPARE(InventoryRules::money(summary.value), u"₦21,000"_s);
    QCOMPARE(summary.lowStock, 1);
    QCOMPARE(summary.outOfStock, 1);
}

void TestInventoryRules::issueProblem_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("problem");

    // A quantity that is not a whole number above zero gets the same message whether it is a
    // fraction, zero, negative or not a number at all.
    QTest::newRow("fraction") << u"2.5"_s << u"JSS 1"_s << u"Enter a whole number greater than zero."_s;
    QTest::newRow("zero") << u"0"_s << u"JSS 1"_s << u"Enter a whole number greater than zero."_s;
    QTest::newRow("negative") << u"-2"_s << u"JSS 1"_s << u"Enter a whole number greater than zero."_s;
    QTest::newRow("text") << u"a few"_s << u"JSS 1"_s << u"Enter a whole number greater than zero."_s;
    // The limit and the unit in the message both come from the stored item.
    QTest::newRow("above the stock") << u"12"_s << u"JSS 1"_s << u"Only 10 units in stock."_s;
    // A recipient of nothing but spaces counts as none.
    QTest::newRow("no recipient, checked last") << u"2"_s << u"  "_s << u"Say who received the items."_s;
    // The limit is inclusive: all 10 of 10 may be issued.
    QTest::newRow("all of it") << u"10"_s << u"JSS 1"_s << QString();
}

void TestInventoryRules::issueProblem()
{
    QFETCH(QString, quantity);
    QFETCH(QString, recipient);
    QFETCH(QString, problem);
    QCOMPARE(InventoryRules::issueProblem(quantity, item(10), recipient), problem);
}

// Restocking is looser than issuing, since 2.5 is accepted. An empty field is refused, though the
// item form reads an empty number as 0.
void TestInventoryRules::restockProblem_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("fraction") << u"2.5"_s << true;
    QTest::newRow("zero") << u"0"_s << false;
    QTest::newRow("negative") << u"-1"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestInventoryRules::restockProblem()
{
    QFETCH(QString, quantity);
    QFETCH(bool, accepted);
    // An empty message has to go together with an accepted row. The wording is checked apart, for
    // the refused rows only.
    QCOMPARE(InventoryRules::restockProblem(quantity).isEmpty(), accepted);
    if (!accepted)
        QCOMPARE(InventoryRules::restockProblem(quantity), u"Enter a quantity greater than zero."_s);
}

// Each row names one field of an otherwise valid form and the value to put in it, so the message
// can only come from that field.
void TestInventoryRules::itemProblem_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem");
    QTest::newRow("blank name") << u"name"_s << u"  "_s << u"Item name is required."_s;
    QTest::newRow("negative quantity") << u"quantity"_s << u"-1"_s << u"The quantity cannot be negative."_s;
    QTest::newRow("negative threshold")
        << u"threshold"_s << u"-5"_s << u"The low-stock alert cannot be negative."_s;
    QTest::newRow("negative cost") << u"cost"_s << u"-0.5"_s << u"The unit cost cannot be negative."_s;
    QTest::newRow("empty numbers are 0") << u"cost"_s << QString() << QString();
}

void TestInventoryRules::itemProblem()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, problem);
    // The values go in by position: name, category, quantity, threshold, unit, cost, location and
    // supplier. A field name that is not matched below falls through to the cost.
    InventoryRules::ItemForm form { u"Chairs"_s, u"Textbooks"_s, u"1"_s, u"5"_s, u"units"_s, u"0"_s, {}, {} };
    if (field == u"name"_s)
        form.name = value;
    else if (field == u"quantity"_s)
        form.quantity = value;
    else if (field == u"threshold"_s)
        form.minThreshold = value;
    else
        form.unitCost = value;
    QCOMPARE(InventoryRules::itemProblem(form, true), problem);
}

void TestInventoryRules::newItemDefaults()
{
    // The unit is blank and the cost empty, so both have to be filled in: "units" and 0. The name
    // and location have spaces to trim, and the quantity is text that has to be sent as a number.
    const WriteDescriptor add = InventoryRules::addWrite(
        { u" Basic Science "_s, u"Textbooks"_s, u"12"_s, u"5"_s, u"  "_s, QString(), u" Store A "_s, {} });
    const QJsonObject sent = add.payload.toObject();
    QCOMPARE(sent.value(u"itemName"_s).toString(), u"Basic Science"_s);
    QCOMPARE(sent.value(u"unit"_s).toString(), u"units"_s);
    QCOMPARE(sent.value(u"unitCost"_s).toDouble(), 0.0);
    QCOMPARE(sent.value(u"quantity"_s).toDouble(), 12.0);
    QCOMPARE(sent.value(u"location"_s).toString(), u"Store A"_s);
    // Fields left out of the braces are empty strings, which is enough for an edit here.
    const WriteDescriptor edit = InventoryRules::editWrite(u"i1"_s, { u"B"_s, u"Textbooks"_s, u"12"_s });
    // The key has to be absent, not zero: an edit does not send a quantity, even with 12 in the
    // form. Stock changes go through restock and issue, so an edit cannot overwrite what others
    // have issued meanwhile.
    QVERIFY(!edit.payload.toObject().contains(u"quantity"_s));
    QCOMPARE(edit.path, u"/inventory/i1"_s);
}

void TestInventoryRules::stockWritesSendTheirFields()
{
    // Both paths are built from the item's _id. The two writes name their fields differently: a
    // restock sends addedQuantity and notes, an issue sends quantity and note.
    const WriteDescriptor restock = InventoryRules::restockWrite(item(10), u"2.5"_s, u" INV-7 "_s);
    QCOMPARE(restock.path, u"/inventory/i1/restock"_s);
    QCOMPARE(restock.payload.toObject().value(u"addedQuantity"_s).toDouble(), 2.5);
    QCOMPARE(restock.payload.toObject().value(u"notes"_s).toString(), u"INV-7"_s);
    const WriteDescriptor issue = InventoryRules::issueWrite(item(10), u"3"_s, u" JSS 1 A "_s, u" term "_s);
    QCOMPARE(issue.method, QByteArray("PATCH"));
    QCOMPARE(issue.path, u"/inventory/i1/issue"_s);
    // Comparing the whole object also proves that nothing else is sent, and that the recipient and
    // note are trimmed.
    QCOMPARE(
        issue.payload.toObject(),
        (QJsonObject { { u"quantity"_s, 3 }, { u"issuedTo"_s, u"JSS 1 A"_s }, { u"note"_s, u"term"_s } }));
}

void TestInventoryRules::statusText_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");
    // The tone is carried as an int, and statusText casts the result the same way before
    // comparing.
    QTest::addColumn<int>("tone");
    QTest::newRow("in") << u"in_stock"_s << u"In Stock"_s << int(StatusPill::Tone::Positive);
    QTest::newRow("low") << u"low_stock"_s << u"Low Stock"_s << int(StatusPill::Tone::Warning);
    // The text is the status with its underscores turned into spaces and each word capitalised,
    // "Of" included.
    QTest::newRow("out") << u"out_of_stock"_s << u"Out Of Stock"_s << int(StatusPill::Tone::Negative);
    QTest::newRow("disposed") << u"disposed"_s << u"Disposed"_s << int(StatusPill::Tone::Neutral);
}

void TestInventoryRules::statusText()
{
    QFETCH(QString, status);
    QFETCH(QString, text);
    QFETCH(int, tone);
    QCOMPARE(InventoryRules::statusText(status), text);
    QCOMPARE(int(InventoryRules::statusTone(status)), tone);
}

// Twelve movements are stored oldest first, and the lines have to come out as days 12 down to 5.
void TestInventoryRules::movementsNewestFirstAtMostEight()
{
    QJsonArray movements;
    for (int day = 1; day <= 12; ++day) {
        // Odd days are issues and even days restocks. Every movement has a recipient, even the
        // restocks, so the test can see that a restock's line leaves it out. Only day 12 has a
        // note.
        movements.append(
            QJsonObject { { u"type"_s, day % 2 ? u"issue"_s : u"restock"_s },
                          { u"quantity"_s, day },
                          { u"issuedTo"_s, u"JSS %1"_s.arg(day) },
                          { u"note"_s, day == 12 ? u"INV-12"_s : QString() },
                          { u"date"_s, u"2026-03-%1T12:00:00.000Z"_s.arg(day, 2, 10, QChar(u'0')) } });
    }
    QJsonObject stocked = item(5);
    stocked.insert(u"movements"_s, movements);
    const QStringList lines = InventoryRules::movementLines(stocked);
    QCOMPARE(lines.size(), 8);
    // Only the end of the line is compared, which keeps the way the date is written out of the
    // test.
    QVERIFY2(lines.first().endsWith(u" · Restocked 12 (INV-12)"_s), qPrintable(lines.first()));
    QVERIFY2(lines.at(1).endsWith(u" · Issued 11 to JSS 11"_s), qPrintable(lines.at(1)));
    // The eighth line counting back from day 12 is day 5; days 1 to 4 are dropped.
    QVERIFY2(lines.last().endsWith(u" · Issued 5 to JSS 5"_s), qPrintable(lines.last()));
    // An item without a movements field gives no lines.
    QVERIFY(InventoryRules::movementLines(item(5)).isEmpty());
}

void TestInventoryRules::search_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("shown");
    // Part of a name is enough: "CHAIR" finds "Chairs".
    QTest::newRow("name, any case") << u"CHAIR"_s << true;
    QTest::newRow("location") << u"store b"_s << true;
    QTest::newRow("other") << u"desk"_s << false;
    // An empty search leaves every item shown.
    QTest::newRow("empty") << QString() << true;
}

void TestInventoryRules::search()
{
    QFETCH(QString, search);
    QFETCH(bool, shown);
    QJsonObject located = item(5);
    // The helper gives no location, so it is added here for the row that searches by it.
    located.insert(u"location"_s, u"Store B"_s);
    QCOMPARE(InventoryRules::matches(located, search), shown);
}

// Runs without a GUI application, as no test here opens a window.
QTEST_GUILESS_MAIN(TestInventoryRules)
#include "tst_inventoryrules.moc"
