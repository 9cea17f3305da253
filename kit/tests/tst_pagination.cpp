/*
 * Checks the arithmetic of paging without any widget: the page count and summary line, the list of
 * page numbers with its gaps, and the range of list positions a page covers. The first two are
 * table-driven: Qt Test runs the slot ending in _data first, then calls the slot of the same name
 * once for each row.
 */
#include "kit/pagination.h"

#include <QTest>

class TestPagination final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windows_data();
    void windows();
    void pageNumberLists_data();
    void pageNumberLists();
    void slicesTheListInMemory();
};

void TestPagination::windows_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QString>("summary");

    // An empty list still has one page, and its summary starts at 0 instead of 1.
    QTest::newRow("no items") << 1 << 0 << 10 << 1 << "Showing 0 to 0 of 0 entries";
    // 25 items at 10 a page round up to three pages; page 3 starts at 21 and its end is held to
    // the total, 25 instead of 30.
    QTest::newRow("last partial page") << 3 << 25 << 10 << 3 << "Showing 21 to 25 of 25 entries";
    QTest::newRow("exact pages") << 2 << 20 << 10 << 2 << "Showing 11 to 20 of 20 entries";
    QTest::newRow("one more than a page") << 1 << 11 << 10 << 2 << "Showing 1 to 10 of 11 entries";
    QTest::newRow("page of 25") << 1 << 80 << 25 << 4 << "Showing 1 to 25 of 80 entries";
}

void TestPagination::windows()
{
    QFETCH(int, page);
    QFETCH(int, total);
    QFETCH(int, size);
    QFETCH(int, pageCount);
    QFETCH(QString, summary);

    const Pagination::Window window = Pagination::window(page, total, size);
    QCOMPARE(window.pageCount, pageCount);
    QCOMPARE(Pagination::summary(window, total), summary);
}

void TestPagination::pageNumberLists_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QList<int>>("numbers");
    // Stands in the list where numbers are left out. Up to five pages are listed in full; beyond
    // that the first and last page stay, with the current page and its neighbours between them.
    const int gap = Pagination::ellipsis;

    QTest::newRow("one page") << 1 << 1 << QList<int> { 1 };
    QTest::newRow("five pages show all") << 4 << 5 << QList<int> { 1, 2, 3, 4, 5 };
    QTest::newRow("12 pages on page 1") << 1 << 12 << QList<int> { 1, 2, 3, 4, gap, 12 };
    // Near either end the list keeps four numbers in a row, so pages 1 and 3 give the same result,
    // as do 10 and 11.
    QTest::newRow("12 pages on page 3") << 3 << 12 << QList<int> { 1, 2, 3, 4, gap, 12 };
    QTest::newRow("12 pages on page 6") << 6 << 12 << QList<int> { 1, gap, 5, 6, 7, gap, 12 };
    QTest::newRow("12 pages on page 10") << 10 << 12 << QList<int> { 1, gap, 9, 10, 11, 12 };
    QTest::newRow("12 pages on page 11") << 11 << 12 << QList<int> { 1, gap, 9, 10, 11, 12 };
    QTest::newRow("6 pages on page 4") << 4 << 6 << QList<int> { 1, gap, 3, 4, 5, 6 };
}

void TestPagination::pageNumberLists()
{
    QFETCH(int, page);
    QFETCH(int, pageCount);
    QFETCH(QList<int>, numbers);
    QCOMPARE(Pagination::pageNumbers(page, pageCount), numbers);
}

void TestPagination::slicesTheListInMemory()
{
    // Positions count from 0 and the end is exclusive: page 3 covers 20 to 24.
    const Pagination::Slice third = Pagination::slice(3, 10, 25);
    QCOMPARE(third.begin, 20);
    QCOMPARE(third.end, 25);
    // Page 9 would start at 80, past the 25 items, so the range is empty.
    const Pagination::Slice beyond = Pagination::slice(9, 10, 25);
    QCOMPARE(beyond.begin, beyond.end);
    const Pagination::Slice empty = Pagination::slice(1, 10, 0);
    QCOMPARE(empty.begin, 0);
    QCOMPARE(empty.end, 0);
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPagination)
#include "tst_pagination.moc"
