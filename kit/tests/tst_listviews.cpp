/*
 * Tests the kit's paged lists, a table and a card grid, with generated pupils, and beside them the
 * plain label and the record chooser. Most list tests go the same way: build the list from column
 * or card functions, hand it records, then change the page, the matcher or the records and check
 * what is shown. Two column sets tell two behaviours apart: one has its widgets made anew for
 * another page, the other lets rows keep theirs. Counters and saved pointers show whether a widget
 * was made again. Some work is finished by the event loop, hence the retrying checks.
 */
#include "kit/buttons.h"
#include "kit/cardgrid.h"
#include "kit/paginationbar.h"
#include "kit/plainlabel.h"
#include "kit/recordchooser.h"
#include "kit/recordtable.h"
#include "kit/statuspill.h"
#include "kit/theme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Numbers start at 1 and even ones are active, so pupils(3) gives 0001 resting, 0002 active and
// 0003 resting. The padding to four digits makes comparing names as text the same as comparing
// numbers, up to 9999; the expected rows in the tests follow from both rules.
QJsonArray pupils(int count)
{
    QJsonArray records;
    for (int index = 1; index <= count; ++index)
        records.append(QJsonObject { { u"name"_s, u"Pupil %1"_s.arg(index, 4, 10, QChar(u'0')) },
                                     { u"active"_s, index % 2 == 0 } });
    return records;
}

QString nameOf(const QJsonObject &record)
{
    return record.value("name"_L1).toString();
}

// Shared by both column sets below and never reset by them, so a test that checks it sets it to 0
// before handing over records.
int widgetsMade = 0;

// The action column gives no way to reuse a widget for another record, so going to another page
// has to call the function again for its rows. The button itself is the cell's widget here, which
// is why tests cast widgetShown() directly.
QList<RecordColumn> pupilColumns()
{
    return { { u"Name"_s, nameOf, {}, true },
             { u"Action"_s, {}, [](const QJsonObject &record, QWidget *parent) -> QWidget * {
                  ++widgetsMade;
                  auto *button = new QPushButton(u"Open "_s + nameOf(record), parent);
                  button->setObjectName(u"openPupil"_s);
                  return button;
              } } };
}

// A row action as a directory's: only active pupils have one, and a row keeps it while it shows
// other active pupils. A click reports the pupil it acted on.
QList<RecordColumn> keptColumns(QStringList *clicked)
{
    // A comparison of texts, which works because the names are padded: "Pupil 0010" is not greater
    // than itself and still gets "Open", while "Pupil 0012" gets the long caption.
    const auto caption = [](const QJsonObject &record) {
        // Pupils past the tenth need a wider button than the first ten.
        return nameOf(record) > u"Pupil 0010"_s ? u"Open the full record of "_s + nameOf(record) : u"Open"_s;
    };
    return { { u"Name"_s, nameOf, {}, true },
             { u"Action"_s,
               {},
               [clicked, caption](const QJsonObject &record, QWidget *parent) -> QWidget * {
                   // A null widget leaves the cell without one, and it is not counted: ten pupils
                   // in a row add 5 to widgetsMade, not 10.
                   if (!record.value("active"_L1).toBool())
                       return nullptr;
                   ++widgetsMade;
                   // Buttons in a row of their own, in the pill's holder, as the directory has them.
                   auto *buttons = new QWidget;
                   auto *layout = new QHBoxLayout(buttons);
                   layout->setContentsMargins(0, 0, 0, 0);
                   QPushButton *button = Buttons::secondary(caption(record), buttons);
                   button->setObjectName(u"openPupil"_s);
                   // The pupil is looked up at the time of the click, not captured when the button
                   // is made: a kept button may show another pupil by then, and a captured record
                   // would still name the first one. The list behind the pointer has to outlive
                   // the table, so tests declare it first.
                   QObject::connect(button, &QPushButton::clicked, button, [clicked, button] {
                       clicked->append(nameOf(RecordCell::recordOf(button)));
                   });
                   layout->addWidget(button);
                   return StatusPill::holding(buttons, parent);
               },
               false,
               false,
               [caption](QWidget *cell, const QJsonObject &record) {
                   // Returning false says that the old widget does not suit the new record, and
                   // the row loses it. Returning true keeps it, so anything that depends on the
                   // record must have been brought up to date by then.
                   if (!record.value("active"_L1).toBool())
                       return false;
                   // The holder has a single button somewhere below it, so a search by type finds
                   // it. Its click handler needs no change, since it looks its pupil up itself.
                   cell->findChild<QPushButton *>()->setText(caption(record));
                   return true;
               } } };
}

// For tables with keptColumns() only: findChild() looks below the cell's widget, not at the widget
// itself, so a bare button from pupilColumns() would not be found. Null means that the row has no
// action.
QPushButton *rowButton(const RecordTable &table, int row)
{
    QWidget *cell = table.widgetShown(row, 1);
    return cell ? cell->findChild<QPushButton *>() : nullptr;
}

const ListPane::Texts texts { u"Loading pupils…"_s, u"No pupils yet"_s, u"Enrol one."_s };

} // namespace

class TestListViews final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableShowsOnePageAndMakesWidgetsOnlyForIt();
    void searchGoesBackToPageOneAndEmptiesCleanly_data();
    void searchGoesBackToPageOneAndEmptiesCleanly();
    void tableModelsPassTheModelTester();
    void namesTooLongToShowAreCut();
    void facesFollowTheLoad();
    void cardGridPagesWithItsSizes();
    void cardGridMatcherGoesBackToPageOne();
    void recordChooserKeepsItsPromptFirst();
    void cardGridMakesEachCardOnceIdleOrNot();
    void plainLabelNeverReadsRichText();
    void rowActionsStayWhollyInViewWithManyColumns_data();
    void rowActionsStayWhollyInViewWithManyColumns();
    void fittedColumnsKeepTheirHeadingWhole();
    void rowsKeepTheirWidgetsForTheRecordsTheyShow();
    void keptWidgetsKeepTheirColumnWideAndTheirTabOrder();
    void theChosenRowFollowsItsRecord();
    void searchTextsAreWorkedOutOncePerList();
};

void TestListViews::tableShowsOnePageAndMakesWidgetsOnlyForIt()
{
    RecordTable table(texts, pupilColumns());
    // Ten to a page makes 200 pages of the 2000 pupils, so the last page starts at 199 * 10 + 1 =
    // 1991.
    table.setPageSize(10);
    widgetsMade = 0;
    table.setRecords(pupils(2000));
    QCOMPARE(table.rowsShown(), 10);
    // Ten rows, ten widgets: the other 1990 pupils cost none until their page is shown.
    QCOMPARE(widgetsMade, 10);
    QCOMPARE(table.textShown(0, 0), u"Pupil 0001"_s);
    QCOMPARE(qobject_cast<QPushButton *>(table.widgetShown(9, 1))->text(), u"Open Pupil 0010"_s);

    Q_EMIT table.paginationBar()->pageChanged(200);
    QCOMPARE(table.page(), 200);
    QCOMPARE(table.textShown(0, 0), u"Pupil 1991"_s);
    QCOMPARE(nameOf(table.recordShown(9)), u"Pupil 2000"_s);
    QCOMPARE(qobject_cast<QPushButton *>(table.widgetShown(9, 1))->text(), u"Open Pupil 2000"_s);
    // Ten for page 1 and ten for page 200; the 198 pages skipped between them add nothing.
    QCOMPARE(widgetsMade, 20);
    // The widgets of the page left behind are gone, not hidden.
    QTRY_COMPARE(table.view()->findChildren<QPushButton *>(u"openPupil"_s).size(), 10);

    // A shorter list keeps the page in range.
    table.setRecords(pupils(15));
    // Fifteen pupils fill two pages, so page 200 falls back to 2, the last one left, with pupils
    // 11 to 15 on it.
    QCOMPARE(table.page(), 2);
    QCOMPARE(table.rowsShown(), 5);
}

void TestListViews::searchGoesBackToPageOneAndEmptiesCleanly_data()
{
    QTest::addColumn<int>("startPage");
    QTest::newRow("from page 4") << 4;
    // The page stays the same: the page's window must still take the rows the search lets through.
    QTest::newRow("from page 1") << 1;
}

void TestListViews::searchGoesBackToPageOneAndEmptiesCleanly()
{
    QFETCH(int, startPage);
    RecordTable table(texts, pupilColumns());
    table.setPageSize(10);
    table.setRecords(pupils(100));
    if (startPage > 1)
        Q_EMIT table.paginationBar()->pageChanged(startPage);

    // Fifty of the hundred pupils are active. The first page of them holds the even numbers from 2
    // to 20, whichever page was open before.
    table.setMatcher([](const QJsonObject &record) { return record.value("active"_L1).toBool(); });
    QCOMPARE(table.page(), 1);
    QCOMPARE(table.rowsShown(), 10);
    QCOMPARE(table.textShown(0, 0), u"Pupil 0002"_s);
    QCOMPARE(table.textShown(9, 0), u"Pupil 0020"_s);

    // A narrower search on the same page: rows that were past the window before come into it.
    table.setMatcher([](const QJsonObject &record) { return nameOf(record).endsWith(u'7'); });
    // Exactly ten names from 1 to 100 end in 7, from 0007 to 0097, so they fill one page though
    // they lie spread over all ten pages of the full list.
    QCOMPARE(table.rowsShown(), 10);
    QCOMPARE(table.textShown(0, 0), u"Pupil 0007"_s);
    QCOMPARE(table.textShown(9, 0), u"Pupil 0097"_s);

    // With records present but none let through, the table shows the same empty face as with no
    // records at all.
    table.setMatcher([](const QJsonObject &) { return false; });
    QCOMPARE(table.rowsShown(), 0);
    QVERIFY(table.isEmptyShown());

    // An empty function takes the matcher away and lets all records through again.
    table.setMatcher({});
    QCOMPARE(table.rowsShown(), 10);
    QVERIFY(!table.isEmptyShown());
}

void TestListViews::namesTooLongToShowAreCut()
{
    RecordTable table(texts, { { u"Name"_s, nameOf, {}, true } });
    // About 21 million characters, far more than a cell could show.
    const QString hugeName(20 * 1024 * 1024, u'x');
    table.setRecords(
        { QJsonObject { { u"name"_s, hugeName } }, QJsonObject { { u"name"_s, u"Ada Obi"_s } } });
    const QString shown = table.textShown(0, 0);
    QVERIFY(shown.size() < 1000);
    // The last character is the ellipsis put in place of the rest. Without it, what is shown must
    // be the unchanged beginning of the name.
    QVERIFY(hugeName.startsWith(shown.chopped(1)));
    QVERIFY(shown.endsWith(u'…'));
    QCOMPARE(table.textShown(1, 0), u"Ada Obi"_s);
}

void TestListViews::tableModelsPassTheModelTester()
{
    RecordTable table(texts, pupilColumns());
    table.setPageSize(10);
    QAbstractItemModel *shown = table.view()->model();
    // Attached before the first records arrive, so that it watches each later change of the model
    // as it happens. In this mode, a broken model rule fails the running test.
    QAbstractItemModelTester tester(shown, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.setRecords(pupils(35));
    // Page 4 holds the last five of 35. The steps after it shrink the list under the view: four
    // names end in 5, then none of the three new ones does, and without the matcher all three come
    // back.
    Q_EMIT table.paginationBar()->pageChanged(4);
    table.setMatcher([](const QJsonObject &record) { return nameOf(record).endsWith(u'5'); });
    table.setRecords(pupils(3));
    table.setMatcher({});
    QCOMPARE(shown->rowCount(), 3);
    QCOMPARE(shown->headerData(0, Qt::Horizontal).toString(), u"Name"_s);
    QVERIFY(shown->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
}

void TestListViews::facesFollowTheLoad()
{
    RecordTable table(texts, pupilColumns());
    // A new table counts as loading until it is given records. An empty list is an answer too: it
    // ends the loading and shows the empty face instead.
    QVERIFY(table.isLoading());
    table.setRecords({});
    QVERIFY(!table.isLoading());
    QVERIFY(table.isEmptyShown());
    table.showLoading();
    QVERIFY(table.isLoading());
    table.setRecords(pupils(1));
    QVERIFY(!table.isLoading());
    QVERIFY(!table.isEmptyShown());
}

void TestListViews::cardGridPagesWithItsSizes()
{
    CardGrid grid(
        texts,
        [](const QJsonObject &record, QWidget *parent) -> QWidget * {
            return new QLabel(nameOf(record), parent);
        },
        4);
    grid.setPageSize(8, { 4, 8, 16 });
    grid.setRecords(pupils(10));
    QCOMPARE(grid.cards().size(), 8);
    QCOMPARE(qobject_cast<QLabel *>(grid.cards().constLast())->text(), u"Pupil 0008"_s);

    auto *sizes = grid.findChild<QComboBox *>();
    QVERIFY(sizes);
    sizes->setCurrentIndex(sizes->findText(u"16"_s));
    // A combo box emits activated() only when a user chooses, not when the index is set by code,
    // so the test sends it itself.
    Q_EMIT sizes->activated(sizes->currentIndex());
    // All ten pupils fit on a page of 16. Going down to 4 must then take cards away again and
    // start from the first pupil.
    QCOMPARE(grid.cards().size(), 10);
    sizes->setCurrentIndex(sizes->findText(u"4"_s));
    Q_EMIT sizes->activated(sizes->currentIndex());
    QCOMPARE(grid.cards().size(), 4);
    QCOMPARE(qobject_cast<QLabel *>(grid.cards().constFirst())->text(), u"Pupil 0001"_s);

    grid.setRecords({});
    QVERIFY(grid.cards().isEmpty());
    QVERIFY(grid.isEmptyShown());
}

void TestListViews::cardGridMatcherGoesBackToPageOne()
{
    CardGrid grid(
        texts,
        [](const QJsonObject &record, QWidget *parent) -> QWidget * {
            return new QLabel(nameOf(record), parent);
        },
        3);
    grid.setPageSize(3);
    grid.setRecords(pupils(12));
    Q_EMIT grid.paginationBar()->pageChanged(3);
    QCOMPARE(grid.page(), 3);

    grid.setMatcher([](const QJsonObject &record) { return record.value("active"_L1).toBool(); });
    QCOMPARE(grid.page(), 1);
    // shownCount() counts the matching pupils over all pages, 6 of 12, while cards() has just the
    // three of the current page.
    QCOMPARE(grid.shownCount(), 6);
    QStringList shown;
    for (QWidget *card : grid.cards())
        shown.append(qobject_cast<QLabel *>(card)->text());
    QCOMPARE(shown, (QStringList { u"Pupil 0002"_s, u"Pupil 0004"_s, u"Pupil 0006"_s }));

    // New records pass the same matcher.
    grid.setRecords(pupils(4));
    // Of the four new pupils, 0002 and 0004 are active; the matcher set before the new list still
    // holds.
    QCOMPARE(grid.shownCount(), 2);
    grid.setMatcher([](const QJsonObject &) { return false; });
    QVERIFY(grid.cards().isEmpty());
    QVERIFY(grid.isEmptyShown());
}

void TestListViews::cardGridMakesEachCardOnceIdleOrNot()
{
    int made = 0;
    CardGrid grid(
        texts,
        [&made](const QJsonObject &record, QWidget *parent) -> QWidget * {
            ++made;
            return new QLabel(nameOf(record), parent);
        },
        3);
    grid.setPageSize(3);
    grid.setRecords(pupils(12));
    // Only the first page's cards are made at once. The other nine follow while the event loop
    // runs, which the retrying check below lets it do.
    QCOMPARE(made, 3);
    // Kept to compare by address further down: equal text alone would not show that the card is
    // the same one.
    const QWidget *first = grid.cards().first();
    QTRY_COMPARE(made, 12);

    // A search places cards already made; a new list makes them again.
    grid.setMatcher([](const QJsonObject &record) { return !record.value("active"_L1).toBool(); });
    grid.setMatcher({});
    QCOMPARE(made, 12);
    QCOMPARE(grid.cards().first(), first);
    QCOMPARE(qobject_cast<QLabel *>(grid.cards().first())->text(), u"Pupil 0001"_s);
    grid.setRecords(pupils(2));
    // 12 + 2: both new pupils fit on the first page, so their cards are there without waiting for
    // the event loop.
    QCOMPARE(made, 14);
    QCOMPARE(grid.cards().size(), 2);
}

void TestListViews::plainLabelNeverReadsRichText()
{
    QWidget parent;
    // A QLabel left to its default guesses the format from the text and would show a bold "Gold".
    // With plain text set, the tags and the "&" stay as characters.
    QLabel *label = PlainLabel::make(u"<b>Gold</b> & Ruby"_s, u"cardTitle"_s, &parent);
    QCOMPARE(label->parent(), &parent);
    QCOMPARE(label->objectName(), u"cardTitle"_s);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), u"<b>Gold</b> & Ruby"_s);
}

void TestListViews::recordChooserKeepsItsPromptFirst()
{
    const QJsonArray records { QJsonObject { { u"_id"_s, u"a"_s }, { u"name"_s, u"Alpha"_s } },
                               QJsonObject { { u"_id"_s, u"b"_s }, { u"name"_s, u"Beta"_s } } };
    QComboBox chooser;
    RecordChooser::fill(&chooser, u"Select one"_s, records, nameOf, u"b"_s);
    // Two records and the prompt, which takes index 0 and has an empty id, so a caller can tell
    // "nothing chosen" from a record.
    QCOMPARE(chooser.count(), 3);
    QCOMPARE(chooser.currentText(), u"Beta"_s);
    QCOMPARE(RecordChooser::chosenId(&chooser), u"b"_s);

    // An id that is not in the list gives false and moves the choice to the prompt, so Beta does
    // not stay chosen by mistake.
    QVERIFY(!RecordChooser::choose(&chooser, u"gone"_s));
    QCOMPARE(chooser.currentText(), u"Select one"_s);
    QVERIFY(RecordChooser::chosenId(&chooser).isEmpty());

    RecordChooser::fill(&chooser, u"Select one"_s, records, nameOf, u"missing"_s);
    QCOMPARE(chooser.currentIndex(), 0);
}

void TestListViews::rowActionsStayWhollyInViewWithManyColumns_data()
{
    QTest::addColumn<bool>("firstRowBare");
    QTest::newRow("every row has its action") << false;
    // A receipt button only on some rows: the first row may have none.
    QTest::newRow("the first row has none") << true;
}

void TestListViews::rowActionsStayWhollyInViewWithManyColumns()
{
    QFETCH(bool, firstRowBare);
    Theme::apply(*qApp);
    QList<RecordColumn> columns;
    for (int column = 1; column <= 9; ++column)
        columns.append({ u"Column %1"_s.arg(column), nameOf, {}, false });
    // A row action as the screens make one: a styled button in a pill's holder.
    const QString bareName = pupils(1).first()[u"name"_s].toString();
    // The lambda names no return type, so both returns must have the same one; a bare nullptr
    // would not compile beside the QWidget pointer, hence the cast.
    columns.append({ u"Actions"_s, {}, [firstRowBare, bareName](const QJsonObject &record, QWidget *parent) {
                        if (firstRowBare && record[u"name"_s].toString() == bareName)
                            return static_cast<QWidget *>(nullptr);
                        return StatusPill::holding(Buttons::secondary(u"Make Active"_s), parent);
                    } });
    RecordTable table(texts, columns);
    table.setRecords(pupils(3));
    table.resize(640, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    auto *view = table.findChild<QTableView *>();
    // Row 1, since row 0 has no action in the second data row. Column 9 comes after the nine text
    // columns 0 to 8.
    QWidget *action = table.widgetShown(1, 9);
    QVERIFY(action);
    QTRY_VERIFY(action->isVisible());
    auto *button = action->findChild<QPushButton *>();
    QTRY_VERIFY(button->width() >= button->sizeHint().width());
    // The button sits inside a holder inside the cell, so its corner is mapped to the viewport
    // before the two rectangles are compared. A button scrolled or cut off at the edge would reach
    // outside.
    const QRect buttonShown(button->mapTo(view->viewport(), QPoint()), button->size());
    QVERIFY2(view->viewport()->rect().contains(buttonShown), "the whole button lies inside the table");
    QVERIFY2(button->width() >= button->sizeHint().width(), "the button is not cut narrower than its text");
}

void TestListViews::fittedColumnsKeepTheirHeadingWhole()
{
    Theme::apply(*qApp);
    // Makes a column's text function that ignores its record. The text is captured by value
    // because the function lives on in the column after this call has ended.
    const auto fixed = [](const QString &text) { return [text](const QJsonObject &) { return text; }; };
    QList<RecordColumn> columns;
    for (int column = 1; column <= 6; ++column)
        columns.append({ u"Column %1"_s.arg(column), nameOf, {}, false });
    // The one-letter text is much narrower than the heading, so a width taken from the cells alone
    // would cut "Guardian Contact".
    columns.append({ u"Guardian Contact"_s, fixed(u"f"_s), {}, false, true });
    columns.append({ u"Actions"_s, {}, [](const QJsonObject &, QWidget *parent) {
                        return StatusPill::holding(Buttons::secondary(u"Reset password"_s), parent);
                    } });
    RecordTable table(texts, columns);
    table.setRecords(pupils(3));
    table.resize(700, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    QHeaderView *header = table.findChild<QTableView *>()->horizontalHeader();
    QTRY_VERIFY(table.widgetShown(0, 7) && table.widgetShown(0, 7)->isVisible());
    // Section 6 is the guardian column, after the six numbered ones; its size hint is the width
    // that the header needs for the whole heading.
    QVERIFY2(header->sectionSize(6) >= header->sectionSizeHint(6),
             qPrintable(u"%1 < %2"_s.arg(header->sectionSize(6)).arg(header->sectionSizeHint(6))));
}

void TestListViews::rowsKeepTheirWidgetsForTheRecordsTheyShow()
{
    QStringList clicked;
    RecordTable table(texts, keptColumns(&clicked));
    table.setPageSize(10);
    widgetsMade = 0;
    table.setRecords(pupils(60));
    // Pupils 1 to 10 have five active ones, in rows 1, 3, 5, 7 and 9. Row 0 shows Pupil 0001, who
    // has no action.
    QCOMPARE(widgetsMade, 5);
    QVERIFY(!table.widgetShown(0, 1));
    QWidget *kept = table.widgetShown(1, 1);

    // Page 2 has active pupils in the same rows: the rows keep their widgets and act on the new pupils.
    Q_EMIT table.paginationBar()->pageChanged(2);
    QCOMPARE(widgetsMade, 5);
    QCOMPARE(table.widgetShown(1, 1), kept);
    QCOMPARE(rowButton(table, 1)->text(), u"Open the full record of Pupil 0012"_s);
    rowButton(table, 1)->click();
    QCOMPARE(clicked, QStringList { u"Pupil 0012"_s });

    // Only active pupils: the rows that had none get one, the others keep theirs.
    table.setMatcher([](const QJsonObject &record) { return record.value("active"_L1).toBool(); });
    // Page 1 now shows pupils 2, 4 and so on to 20. Rows 0, 2, 4, 6 and 8 had no widget and get
    // one each, so 5 + 5 = 10; row 1 keeps its own, now for Pupil 0004.
    QCOMPARE(widgetsMade, 10);
    QCOMPARE(table.widgetShown(1, 1), kept);
    QCOMPARE(rowButton(table, 0)->text(), u"Open"_s);
    rowButton(table, 0)->click();
    QCOMPARE(clicked.constLast(), u"Pupil 0002"_s);

    // Rows that come to show a pupil with no action lose theirs; a shorter page loses its last rows.
    table.setMatcher([](const QJsonObject &record) {
        return !record.value("active"_L1).toBool() || nameOf(record) == u"Pupil 0004"_s;
    });
    // The page is 1, 3, 4, 5, 7, 9, 11, 13, 15, 17, which puts Pupil 0004 in row 2 as the only one
    // with an action.
    QCOMPARE(table.rowsShown(), 10);
    QCOMPARE(rowButton(table, 2)->text(), u"Open"_s);
    for (const int row : { 0, 1, 3, 9 })
        QVERIFY2(!table.widgetShown(row, 1), qPrintable(u"row %1"_s.arg(row)));
    table.setMatcher([](const QJsonObject &record) { return nameOf(record) == u"Pupil 0004"_s; });
    QCOMPARE(table.rowsShown(), 1);
    QCOMPARE(rowButton(table, 0)->text(), u"Open"_s);
    // Widgets taken from rows may go only when the event loop runs, so the count is retried until
    // just the button of row 0 is left.
    QTRY_COMPARE(table.view()->findChildren<QPushButton *>(u"openPupil"_s).size(), 1);
}

void TestListViews::keptWidgetsKeepTheirColumnWideAndTheirTabOrder()
{
    Theme::apply(*qApp);
    QStringList clicked;
    RecordTable table(texts, keptColumns(&clicked));
    table.setPageSize(10);
    table.setRecords(pupils(60));
    table.resize(900, 700);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    // The rows of page 2 keep page 1's buttons, given captions far wider than "Open".
    Q_EMIT table.paginationBar()->pageChanged(2);
    // Row 1 of page 2 shows Pupil 0012, past the tenth, so the button that said "Open" now has the
    // long caption.
    QPushButton *wide = rowButton(table, 1);
    QTRY_VERIFY(wide->isVisible());
    QTRY_VERIFY2(wide->width() >= wide->sizeHint().width(),
                 "the kept button is not cut narrower than its text");

    // Half the rows keep their buttons, the others are given new ones: Tab, where the table leaves it
    // to go from widget to widget, still goes down the rows.
    table.view()->setTabKeyNavigation(false);
    table.setMatcher([](const QJsonObject &record) { return record.value("active"_L1).toBool(); });
    table.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&table));
    // Row 0's button is newer than the one kept in row 1. If Tab followed the order in which the
    // buttons were made, the kept ones would come first and the walk below would fail at once.
    rowButton(table, 0)->setFocus(Qt::TabFocusReason);
    for (int row = 1; row < table.rowsShown(); ++row) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == rowButton(table, row), qPrintable(u"row %1"_s.arg(row)));
    }
}

void TestListViews::theChosenRowFollowsItsRecord()
{
    RecordTable table(texts, pupilColumns());
    table.setPageSize(10);
    table.setRecords(pupils(60));
    QTableView *view = table.view();
    // Row 3 is Pupil 0004. Among the active pupils it comes second, after 0002, which gives the
    // row 1 expected below.
    view->setCurrentIndex(view->model()->index(3, 0));
    QCOMPARE(nameOf(table.recordShown(3)), u"Pupil 0004"_s);

    // Pupil 0004 moves up to the second row: so does the choice.
    table.setMatcher([](const QJsonObject &record) { return record.value("active"_L1).toBool(); });
    QCOMPARE(view->currentIndex().row(), 1);
    QVERIFY(view->selectionModel()->isRowSelected(1));
    QCOMPARE(view->selectionModel()->selectedRows().size(), 1);

    // A search that leaves Pupil 0004 out chooses no row.
    table.setMatcher([](const QJsonObject &record) { return nameOf(record).endsWith(u'7'); });
    // Neither the current cell nor the selection may stay behind at the old row number, where
    // another pupil now stands.
    QVERIFY(!view->currentIndex().isValid());
    QVERIFY(view->selectionModel()->selectedRows().isEmpty());
}

void TestListViews::searchTextsAreWorkedOutOncePerList()
{
    RecordTable table(texts, pupilColumns());
    table.setPageSize(10);
    int worked = 0;
    table.setSearchTexts([&worked](const QJsonObject &record) {
        ++worked;
        return QStringList { nameOf(record),
                             record.value("active"_L1).toBool() ? u"active"_s : u"resting"_s };
    });
    table.setRecords(pupils(30));
    // Each pupil's texts are worked out when the list is set, before any search has been made.
    QCOMPARE(worked, 30);

    const auto searchFor = [&table](const QString &search) {
        // The table keeps this function after searchFor() has returned and runs it on later
        // records too, so the search text is captured by value.
        table.setTextMatcher([search](const QJsonObject &, const QStringList &searched) {
            return searched.filter(search, Qt::CaseInsensitive).size() > 0;
        });
    };
    searchFor(u"RESTING"_s);
    // "RESTING" matches the 15 odd pupils in spite of its capitals, and the page shows the first
    // ten. The texts say "resting" and not "inactive" because a search for "active" would find
    // that as well.
    QCOMPARE(table.rowsShown(), 10);
    QCOMPARE(table.textShown(0, 0), u"Pupil 0001"_s);
    // Within 30 pupils, only 0030 contains "pupil 003"; 0003 has one zero more before its 3.
    searchFor(u"pupil 003"_s);
    QCOMPARE(table.rowsShown(), 1);
    QCOMPARE(table.textShown(0, 0), u"Pupil 0030"_s);
    QCOMPARE(worked, 30);

    // New records are searched by their own texts.
    table.setRecords(pupils(3));
    QCOMPARE(worked, 33);
    // The last search still applies to the new list, and none of 0001 to 0003 contains "pupil
    // 003". The count rose by just the three new records.
    QCOMPARE(table.rowsShown(), 0);
    searchFor(u"active"_s);
    QCOMPARE(table.rowsShown(), 1);
    QCOMPARE(table.textShown(0, 0), u"Pupil 0002"_s);
}

QTEST_MAIN(TestListViews)
#include "tst_listviews.moc"
