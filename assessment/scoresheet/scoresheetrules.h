#pragma once

#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "spreadsheet/sheetrecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The rules of a subject's score sheet: grades by the school's bands, the figures shown, the
// ranges a score must keep, the save, and the exchange with a spreadsheet. Scores are kept on
// a 0.5 step, CAs out of 20 and the exam out of 60, and a total never passes 100.
namespace ScoreSheetRules {

constexpr double MaxCa = 20;
constexpr double MaxExam = 60;
constexpr double MaxTotal = 100;
constexpr double PassMark = 50;

struct GradeBand
{
    QString grade;
    double minScore = 0;
    QString remark;
};

// Where a grade's pill stands among the bands: the lowest is red, the rest green, blue, amber,
// then orange.
enum class GradeTone { Green, Blue, Amber, Orange, Red };

struct Grade
{
    QString letter;
    QString remark;
    GradeTone tone = GradeTone::Red;
};

// The school's bands when its settings hold any, else the standard scale; highest minimum first.
QList<GradeBand> bandsInForce(const std::optional<QJsonObject> &schoolSettings);
Grade gradeOf(const QList<GradeBand> &bands, double score);

// A number with a fixed count of decimals, a half rounded away from zero on the decimal value
// that is written (66.25 gives 66.3, 12.5 gives 13), not on its nearest binary fraction.
QString decimalText(double value, int decimals);

enum class Score { FirstCa, SecondCa, ThirdCa, Exam };

struct SheetRow
{
    QString studentId;
    QString name;
    QString regNumber;
    double ca1 = 0;
    double ca2 = 0;
    double ca3 = 0;
    double exam = 0;

    double score(Score which) const;
    void setScore(Score which, double value);
    bool operator==(const SheetRow &) const = default;
};

struct Sheet
{
    QString subjectClassId;
    QString subjectName;
    QString classLabel;
    QString sessionLabel; // the allocation's own period, which its scores belong to
    QString termLabel;
    QList<SheetRow> rows;
    std::optional<qint64> version; // the server's version of the sheet when it sent one
};

// The sheet a reply holds, or nothing when the reply is not this subject class's sheet.
std::optional<Sheet> sheetFromReply(const QJsonValue &payload, const QString &subjectClassId);

double caTotal(const SheetRow &row, int caCount);
double total(const SheetRow &row, int caCount);
double maximumOf(Score which);
// The scores a sheet of this CA count shows, in column order.
QList<Score> scoresShown(int caCount);

// What is wrong with one score, or nothing: outside 0 to its maximum, or off the 0.5 step.
std::optional<QString> scoreProblem(Score which, double value);
// The first problem of a row: a score's, else a total above 100.
std::optional<QString> rowProblem(const SheetRow &row, int caCount);
// The number of rows with a problem; a sheet with any is not saved.
int invalidRows(const QList<SheetRow> &rows, int caCount);

struct Summary
{
    QString average;
    QString highest;
    QString passRate;
};
Summary summaryOf(const QList<SheetRow> &rows, int caCount);

bool matchesSearch(const SheetRow &row, const QString &search);

// The save: every row in sheet order, keyed by registration number, with the version the
// sheet was read at so that the server refuses it over marks changed since.
WriteDescriptor saveWrite(const Sheet &sheet, const QList<SheetRow> &rows, int caCount);
QString saveQueuedText();
QList<WriteKind> writeKinds();

// The export: headings then one row per student, and a file name with no character a file
// system refuses.
QList<QStringList> exportRows(const QList<SheetRow> &rows, int caCount, const QList<GradeBand> &bands);
QString exportFileName(const QString &classLabel, const QString &subjectName);

struct ImportOutcome
{
    QList<SheetRow> rows; // the sheet with the matched records' scores
    int matched = 0;
    int unmatched = 0; // records whose registration number is not on the sheet
    QStringList problems; // cells outside their range, by row and column; none of them is taken
    QString report() const;
};
// Takes each record's scores into the row of its registration number. A column the file lacks
// leaves that score as it was; an out-of-range cell is listed and leaves the score as it was.
ImportOutcome importScores(const QList<SheetRow> &rows, const QList<SheetRecords::Record> &records,
                           int caCount);

} // namespace ScoreSheetRules
