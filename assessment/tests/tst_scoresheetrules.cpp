// The score sheet's rules: grades by the bands in force, figures rounded half away from zero on
// their decimal value, the ranges a score keeps, the save body and the spreadsheet import.
#include "assessment/scoresheet/scoresheetrules.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ScoreSheetRules;

namespace {

// Keeps the bands in the order given, and the callers here list the lowest first. Each remark is
// made from the grade's own letter.
QJsonObject settingsWithBands(const QList<std::pair<QString, double>> &bands)
{
    QJsonArray list;
    for (const auto &[grade, minimum] : bands)
        list.append(QJsonObject {
            { u"grade"_s, grade }, { u"minScore"_s, minimum }, { u"remark"_s, QString(grade + u"!"_s) } });
    return { { u"gradeBands"_s, list } };
}

// The values follow the order of SheetRow's fields, so a field added or moved there must be
// matched here. Id and name are derived from the registration number, so two rows built with the
// same number and scores compare equal, which the import test relies on.
SheetRow student(const QString &reg, double ca1, double ca2, double ca3, double exam)
{
    return { u"id-"_s + reg, u"Student "_s + reg, reg, ca1, ca2, ca3, exam };
}

// The number is the row in the worksheet, where the heading is row 1 and the first student row 2.
// The keys are the column headings as written in the file.
SheetRecords::Record record(int rowNumber, const QHash<QString, QString> &values)
{
    return { rowNumber, values };
}

} // namespace

// Tests plain functions that take rows and settings and return values, with no page, server or
// stores. Where a rule has many cases, a function ending in _data fills a table and QTest runs the
// test of the same name once for each of its rows.
class ScoreSheetRulesTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gradesFollowTheBandsInForce_data();
    void gradesFollowTheBandsInForce();
    void decimalsRoundHalfAwayFromZero_data();
    void decimalsRoundHalfAwayFromZero();
    void rowsOutsideTheirRangeAreNamed_data();
    void rowsOutsideTheirRangeAreNamed();
    void summaryCoversEveryRow();
    void saveBodyFollowsTheCaCountAndCarriesTheVersion();
    void sheetIsReadOnlyFromItsOwnReply();
    void importKeepsMissingColumnsAndRefusesBadCells();
    void exportNamesAreSafeFileNames();
};

void ScoreSheetRulesTest::gradesFollowTheBandsInForce_data()
{
    // The types given here must be exactly those that QFETCH names in the test, or QTest stops
    // with an error.
    QTest::addColumn<std::optional<QJsonObject>>("settings");
    QTest::addColumn<double>("score");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<GradeTone>("tone");

    // Left empty: with no school settings at all, the standard bands are in force.
    const std::optional<QJsonObject> standard;
    QTest::newRow("70 is an A") << standard << 70.0 << u"A"_s << GradeTone::Green;
    // The score is compared as it is, not rounded to 70 first, which would make it an A.
    QTest::newRow("69.5 is a B") << standard << 69.5 << u"B"_s << GradeTone::Blue;
    QTest::newRow("50 is a C") << standard << 50.0 << u"C"_s << GradeTone::Amber;
    QTest::newRow("44.5 is an E") << standard << 44.5 << u"E"_s << GradeTone::Orange;
    QTest::newRow("0 is an F") << standard << 0.0 << u"F"_s << GradeTone::Red;
    // No band starts at 0, so 25 falls below both. It gets the letter of the lowest band, P, in
    // red. At 80 the school's top band applies, and its D is green: a letter does not have one
    // fixed colour.
    const std::optional<QJsonObject> noZero = settingsWithBands({ { u"P"_s, 40 }, { u"D"_s, 75 } });
    QTest::newRow("below every band: the lowest, red") << noZero << 25.0 << u"P"_s << GradeTone::Red;
    QTest::newRow("school bands, top") << noZero << 80.0 << u"D"_s << GradeTone::Green;
    // An empty list counts as no bands rather than as bands that nobody reaches, so 61 is graded
    // by the standard ones.
    QTest::newRow("empty school bands: standard")
        << std::optional<QJsonObject>(QJsonObject { { u"gradeBands"_s, QJsonArray() } }) << 61.0 << u"B"_s
        << GradeTone::Blue;
}

void ScoreSheetRulesTest::gradesFollowTheBandsInForce()
{
    QFETCH(std::optional<QJsonObject>, settings);
    QFETCH(double, score);
    QFETCH(QString, letter);
    QFETCH(GradeTone, tone);
    // Two steps: bandsInForce() chooses between the school's bands and the standard ones, then
    // gradeOf() looks the score up in that list.
    const Grade grade = gradeOf(bandsInForce(settings), score);
    QCOMPARE(grade.letter, letter);
    QCOMPARE(grade.tone, tone);
}

void ScoreSheetRulesTest::decimalsRoundHalfAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // 66.25 is exact in binary, a true tie. Rounding half to even, as many formatting routines do,
    // would give 66.2.
    QTest::newRow("66.25 to one decimal") << 66.25 << 1 << u"66.3"_s;
    QTest::newRow("12.5 to a whole") << 12.5 << 0 << u"13"_s;
    // The nearest double to 1.15 is slightly less than 1.15, so rounding the binary value would
    // give 1.1. The text must follow the decimal number that a teacher sees.
    QTest::newRow("1.15, below the tie in binary") << 1.15 << 1 << u"1.2"_s;
    QTest::newRow("0.05") << 0.05 << 1 << u"0.1"_s;
    // Rounding up the last digit has to run through both nines and add a digit in front.
    QTest::newRow("99.95 carries") << 99.95 << 1 << u"100.0"_s;
    QTest::newRow("below the tie") << 66.24 << 1 << u"66.2"_s;
    QTest::newRow("a third") << 100.0 / 3 << 1 << u"33.3"_s;
    // Away from zero means -3 here; adding a half and rounding down would give -2.
    QTest::newRow("negative tie") << -2.5 << 0 << u"-3"_s;
    QTest::newRow("whole with decimals") << 67.0 << 1 << u"67.0"_s;
    // The sign goes once the figure rounds to zero, so no "-0.0" is shown.
    QTest::newRow("small negative to zero") << -0.04 << 1 << u"0.0"_s;
}

void ScoreSheetRulesTest::decimalsRoundHalfAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(decimalText(value, decimals), text);
}

void ScoreSheetRulesTest::rowsOutsideTheirRangeAreNamed_data()
{
    QTest::addColumn<SheetRow>("row");
    QTest::addColumn<int>("caCount");
    QTest::addColumn<QString>("problem"); // a word of it; empty when the row is good

    // The third CA of 99 is far out of range but is ignored with two CAs: 15 + 12 + 40 is 67.
    QTest::newRow("two CAs, 67 is good") << student(u"1"_s, 15, 12, 99, 40) << 2 << QString();
    QTest::newRow("CA of 35") << student(u"1"_s, 35, 12, 0, 40) << 2 << u"CA 1"_s;
    QTest::newRow("CA off the step") << student(u"1"_s, 20.3, 12, 0, 40) << 2 << u"CA 1"_s;
    QTest::newRow("exam of 61") << student(u"1"_s, 10, 10, 0, 61) << 2 << u"Exam"_s;
    QTest::newRow("negative exam") << student(u"1"_s, 10, 10, 0, -1) << 2 << u"Exam"_s;
    QTest::newRow("third CA counted with three") << student(u"1"_s, 10, 10, 21, 40) << 3 << u"CA 3"_s;
    // Each score is within its own range, but 20 + 20 + 10 + 60 is 110, so the total needs a check
    // of its own. With two CAs the highest possible sum is 20 + 20 + 60, exactly 100. The next row
    // reaches 100 and is good: the limit itself is allowed.
    QTest::newRow("three CAs above 100") << student(u"1"_s, 20, 20, 10, 60) << 3 << u"100"_s;
    QTest::newRow("three CAs at 100") << student(u"1"_s, 20, 10, 10, 60) << 3 << QString();
}

void ScoreSheetRulesTest::rowsOutsideTheirRangeAreNamed()
{
    QFETCH(SheetRow, row);
    QFETCH(int, caCount);
    QFETCH(QString, problem);
    const std::optional<QString> found = rowProblem(row, caCount);
    // Checked before the text is read, so a good row must give no value at all rather than an
    // empty message.
    QCOMPARE(found.has_value(), !problem.isEmpty());
    if (found)
        QVERIFY2(found->contains(problem), qPrintable(*found));
    // The second row is good for either CA count, so the result counts the first row alone and
    // shows that a good neighbour is not reported.
    QCOMPARE(invalidRows({ row, student(u"2"_s, 1, 1, 1, 1) }, caCount), problem.isEmpty() ? 0 : 1);
}

void ScoreSheetRulesTest::summaryCoversEveryRow()
{
    // With no rows there is nothing to divide by: all three figures are a plain 0%, without the
    // decimal that averages otherwise have.
    const Summary empty = summaryOf({}, 2);
    QCOMPARE(empty.average + empty.highest + empty.passRate, u"0%0%0%"_s);
    // Totals 67 and 65.5: average 66.25 shows 66.3; one of eight passing is 12.5 %, shown 13 %.
    const Summary pair = summaryOf({ student(u"1"_s, 15, 12, 10, 40), student(u"2"_s, 10, 10, 0, 45.5) }, 2);
    QCOMPARE(pair.average, u"66.3%"_s);
    QCOMPARE(pair.highest, u"67.0%"_s);
    // Seven totals of 10 fail and one of 50 passes.
    QList<SheetRow> eight(7, student(u"x"_s, 0, 0, 0, 10));
    eight.append(student(u"y"_s, 0, 0, 0, 50));
    QCOMPARE(summaryOf(eight, 2).passRate, u"13%"_s);
}

void ScoreSheetRulesTest::saveBodyFollowsTheCaCountAndCarriesTheVersion()
{
    // The sheet's own row list is left empty: saveWrite() takes the rows as a separate argument,
    // and from the sheet come the allocation, the term and the version.
    const Sheet sheet { u"alloc1"_s, u"Mathematics"_s, u"JSS 1 A"_s, u"2025/2026"_s, u"2nd"_s, {}, 4 };
    const QList<SheetRow> rows { student(u"R1"_s, 15, 12, 10, 40), student(u"R2"_s, 0, 0, 0, 0) };
    const WriteDescriptor two = saveWrite(sheet, rows, 2);
    QCOMPARE(two.path, u"/result/add-assignment/alloc1"_s);
    QCOMPARE(two.method, QByteArray("POST"));
    const QJsonArray twoRows = two.payload[u"assignments"_s].toArray();
    QCOMPARE(twoRows.size(), 2);
    // R1 does hold a third CA of 10, but with a count of two the key is left out altogether, not
    // sent as 0.
    QVERIFY(!twoRows.at(0).toObject().contains(u"thirdCA"_s));
    QCOMPARE(twoRows.at(0)[u"registrationNumber"_s].toString(), u"R1"_s);
    QCOMPARE(twoRows.at(0)[u"term"_s].toString(), u"2nd"_s); // the allocation's own term
    QCOMPARE(two.payload[u"version"_s].toInteger(), 4);
    // With three CAs the key is present for each row, also for R2, where the score is 0.
    const QJsonArray threeRows = saveWrite(sheet, rows, 3).payload[u"assignments"_s].toArray();
    QCOMPARE(threeRows.at(0)[u"thirdCA"_s].toDouble(), 10.0);
    QCOMPARE(threeRows.at(1)[u"thirdCA"_s].toDouble(), 0.0);
}

void ScoreSheetRulesTest::sheetIsReadOnlyFromItsOwnReply()
{
    // What stands inside the reply's "data", without that wrapper. Session, term and noOfCa are
    // missing, s1 has no assignment and s2 has no secondCA, so reading must cope with such gaps.
    const QJsonObject reply {
        { u"subjectClass"_s,
          QJsonObject {
              { u"_id"_s, u"alloc1"_s },
              { u"subject"_s, QJsonObject { { u"subjectName"_s, u"Basic Science"_s } } },
              { u"class"_s, QJsonObject { { u"code"_s, u"JSS 2"_s }, { u"subclass"_s, u"B"_s } } } } },
        { u"students"_s,
          QJsonArray { QJsonObject { { u"_id"_s, u"s1"_s },
                                     { u"firstName"_s, u"Ada"_s },
                                     { u"lastName"_s, u"Obi"_s },
                                     { u"registrationNumber"_s, u"R1"_s } },
                       QJsonObject { { u"_id"_s, u"s2"_s },
                                     { u"firstName"_s, u"Ben"_s },
                                     { u"middleName"_s, u"K"_s },
                                     { u"lastName"_s, u"Eze"_s },
                                     { u"registrationNumber"_s, u"R2"_s } } } },
        { u"assignments"_s,
          QJsonArray { QJsonObject { { u"studentId"_s, QJsonObject { { u"_id"_s, u"s2"_s } } },
                                     { u"firstCA"_s, 12.5 },
                                     { u"exam"_s, 40 } } } },
        { u"version"_s, 7 }
    };
    const std::optional<Sheet> sheet = sheetFromReply(reply, u"alloc1"_s);
    QVERIFY(sheet);
    QCOMPARE(sheet->classLabel, u"JSS 2 B"_s);
    QCOMPARE(sheet->rows.size(), 2);
    // A student without an assignment still gets a row, with zeros.
    QCOMPARE(sheet->rows.at(0).exam, 0.0);
    // The middle name is put between the other two when there is one; s1 has none.
    QCOMPARE(sheet->rows.at(1).name, u"Ben K Eze"_s);
    QCOMPARE(sheet->rows.at(1).ca1, 12.5);
    QCOMPARE(sheet->version, std::optional<qint64>(7));
    // Another subject class's sheet (an offline copy of another request) is not this one.
    QVERIFY(!sheetFromReply(reply, u"alloc2"_s));
}

void ScoreSheetRulesTest::importKeepsMissingColumnsAndRefusesBadCells()
{
    const QList<SheetRow> rows { student(u"R1"_s, 15, 12, 0, 40), student(u"1001"_s, 10, 10, 0, 30),
                                 student(u"R3"_s, 5, 5, 0, 5) };
    // Headings may vary: "1st CA Test" and "CA 1" both name the first CA, "Exam" and "Exams" the
    // exam. A registration number that the spreadsheet kept as a number arrives as 1001.0 and must
    // still find student 1001.
    const QList<SheetRecords::Record> records {
        record(2, { { u"Reg No"_s, u"R1"_s }, { u"Exam"_s, u"55"_s } }), // only the exam column
        record(3, { { u"Reg No"_s, u"1001.0"_s }, { u"1st CA Test"_s, u"18.5"_s } }), // kept as a number
        record(4, { { u"Reg No"_s, u"R3"_s }, { u"CA 1"_s, u"35"_s }, { u"Exams"_s, u"60"_s } }),
        record(5, { { u"Reg No"_s, u"NOT-HERE"_s }, { u"Exam"_s, u"10"_s } }),
    };
    const ImportOutcome outcome = importScores(rows, records, 2);
    // R3 is among the three although one of its cells is refused. Refusal goes by cell, so its
    // exam of 60 is taken while its CA stays at 5.
    QCOMPARE(outcome.matched, 3);
    QCOMPARE(outcome.unmatched, 1);
    QCOMPARE(outcome.rows.at(0), student(u"R1"_s, 15, 12, 0, 55)); // CAs as they were
    QCOMPARE(outcome.rows.at(1).ca1, 18.5);
    QCOMPARE(outcome.rows.at(2).ca1, 5.0); // 35 is not taken
    QCOMPARE(outcome.rows.at(2).exam, 60.0);
    // Only the refused cell is listed; the row of the unknown student is counted as unmatched and
    // is no problem.
    QCOMPARE(outcome.problems, QStringList { u"row 4, CA 1"_s });
    QVERIFY(outcome.report().contains(u"row 4, CA 1"_s));
}

void ScoreSheetRulesTest::exportNamesAreSafeFileNames()
{
    // Both the class and the subject are cleaned, since either could hold a character that file
    // names do not allow: the slash becomes an underscore, and the backslash, colon and asterisk
    // do not survive.
    QCOMPARE(exportFileName(u"JSS 1/A"_s, u"..\\Maths:*"_s), u"JSS 1_A___Maths___Score_Sheet.xlsx"_s);
    // The empty braces stand for no settings, so the standard bands give the grade and the remark.
    const QList<QStringList> table = exportRows({ student(u"R1"_s, 15, 12, 10, 40) }, 3, bandsInForce({}));
    QCOMPARE(
        table.at(0),
        (QStringList { u"Reg No"_s, u"Full Name"_s, u"1st CA Test"_s, u"2nd CA Test"_s, u"3rd CA Test"_s,
                       u"Total CA"_s, u"Exam"_s, u"Total"_s, u"Grade"_s, u"WAEC Grade"_s, u"Remark"_s }));
    // Row 0 is the heading, so row 1 is the student, read from "Total CA" on: 15 + 12 + 10 is 37,
    // and with the exam's 40 the total is 77, an A. Whole figures are written without decimals.
    QCOMPARE(table.at(1).mid(5),
             (QStringList { u"37"_s, u"40"_s, u"77"_s, u"Grade A"_s, u"A"_s, u"Excellent"_s }));
}

// The rules need no window, so this main creates only a QCoreApplication and the tests also run
// where there is no display.
QTEST_GUILESS_MAIN(ScoreSheetRulesTest)
#include "tst_scoresheetrules.moc"
