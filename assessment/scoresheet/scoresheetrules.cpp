/*
 * Holds the score sheet's rules apart from any widget: reading the server's reply, checking and
 * adding up scores, grading, building the save request, and exchanging rows with a spreadsheet.
 * sheetFromReply makes the rows, and the other functions take them with a CA count that decides
 * whether the third CA takes part. scoresShown turns that count into the list of scores which the
 * checks, the export and the import all walk through. The functions keep no state between calls,
 * and importScores works on its own copy of the rows, so the caller decides what to do with a
 * result.
 */
#include "assessment/scoresheet/scoresheetrules.h"

#include "workspace/settings/gradescale.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Anything that is not a JSON string gives an empty text, so a registration number sent as a
// number is not turned into digits.
QString textOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// A missing score reads as 0, which is how a student without a saved assignment starts.
double numberOf(const QJsonValue &value)
{
    return value.isDouble() ? value.toDouble() : 0;
}

QString fullName(const QJsonObject &student)
{
    QStringList parts;
    for (const char *part : { "firstName", "middleName", "lastName" }) {
        // Blank parts are left out so that they add no second space: "A", an empty middle name and
        // "B" give "A B".
        const QString text = textOf(student.value(QLatin1StringView(part))).trimmed();
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(u' ');
}

// These headings go into the exported file and are the first ones importScores looks for, so
// changing one stops older exports from being read under it.
QString columnHeading(ScoreSheetRules::Score which)
{
    switch (which) {
    case ScoreSheetRules::Score::FirstCa:
        return u"1st CA Test"_s;
    case ScoreSheetRules::Score::SecondCa:
        return u"2nd CA Test"_s;
    case ScoreSheetRules::Score::ThirdCa:
        return u"3rd CA Test"_s;
    case ScoreSheetRules::Score::Exam:
        return u"Exam"_s;
    }
    return {};
}

// The second set of headings an import accepts, for a file without the exported ones. The CA names
// also serve in the messages about a score.
QString shortHeading(ScoreSheetRules::Score which)
{
    switch (which) {
    case ScoreSheetRules::Score::FirstCa:
        return u"CA 1"_s;
    case ScoreSheetRules::Score::SecondCa:
        return u"CA 2"_s;
    case ScoreSheetRules::Score::ThirdCa:
        return u"CA 3"_s;
    case ScoreSheetRules::Score::Exam:
        return u"Exams"_s;
    }
    return {};
}

// The same registration number, also when the spreadsheet kept it as a number ("1001" for "01001"
// is not the same, but "1001.0" for "1001" is).
bool sameRegistration(const QString &onSheet, const QString &inFile)
{
    // Text comes first, so numbers with letters or slashes match regardless of case: "ab/01" is
    // "AB/01".
    if (onSheet.compare(inFile, Qt::CaseInsensitive) == 0)
        return true;
    bool sheetNumeric = false;
    bool fileNumeric = false;
    const double sheetNumber = onSheet.toDouble(&sheetNumeric);
    const double fileNumber = inFile.toDouble(&fileNumeric);
    // Both sides must read as numbers in full. If the sheet's number starts with 0, equal values
    // are not enough and only the comparison as text above can match it.
    return sheetNumeric && fileNumeric && sheetNumber == fileNumber && !onSheet.startsWith(u'0');
}

QString scoreName(ScoreSheetRules::Score which)
{
    return which == ScoreSheetRules::Score::Exam ? u"Exam"_s : shortHeading(which);
}

} // namespace

namespace ScoreSheetRules {

// Gives the school's own grade bands, or the standard scale when it has none that can be used, in
// the order gradeOf needs.
QList<GradeBand> bandsInForce(const std::optional<QJsonObject> &schoolSettings)
{
    const auto read = [](const QJsonArray &stored) {
        QList<GradeBand> bands;
        for (const QJsonValue &value : stored) {
            const QJsonObject band = value.toObject();
            // A band without a numeric minimum is dropped, as it could not be compared with a
            // score. If that leaves none, the standard scale below takes over.
            if (band.value("minScore"_L1).isDouble())
                bands.append({ textOf(band.value("grade"_L1)), band.value("minScore"_L1).toDouble(),
                               textOf(band.value("remark"_L1)) });
        }
        return bands;
    };
    QList<GradeBand> bands = read(schoolSettings.value_or(QJsonObject()).value("gradeBands"_L1).toArray());
    if (bands.isEmpty())
        bands = read(GradeScale::standard());
    // Highest minimum first, because gradeOf stops at the first band a score reaches. The stable
    // sort keeps bands with equal minimums in their stored order, so the one stored first wins.
    std::stable_sort(bands.begin(), bands.end(), [](const GradeBand &left, const GradeBand &right) {
        return left.minScore > right.minScore;
    });
    return bands;
}

// Expects the bands from the highest minimum to the lowest. With minimums 70, 60, 50, 45 and 0, a
// score of 62 stops at place 1 and is Blue, 47 stops at place 3 and is Orange, and 10 reaches the
// last band and is Red.
Grade gradeOf(const QList<GradeBand> &bands, double score)
{
    static constexpr GradeTone tones[] = { GradeTone::Green, GradeTone::Blue, GradeTone::Amber };
    if (bands.isEmpty())
        return {};
    // The last band is the starting answer, so a score below all minimums still gets a grade.
    qsizetype place = bands.size() - 1;
    for (qsizetype i = 0; i < bands.size(); ++i) {
        if (bands.at(i).minScore <= score) {
            place = i;
            break;
        }
    }
    // The last place is tested first, so the lowest band is Red even on a short scale: of two
    // bands, the second is Red and not Blue.
    const GradeTone tone = place == bands.size() - 1 ? GradeTone::Red
        : place < 3                                  ? tones[place]
                                                     : GradeTone::Orange;
    return { bands.at(place).grade, bands.at(place).remark, tone };
}

QString decimalText(double value, int decimals)
{
    // Infinity and "not a number" have no digits to round, so they are shown as 0.
    if (!std::isfinite(value))
        value = 0;
    // The shortest text that reads back as this value is the decimal the user means.
    const QString shortest = QString::number(std::abs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = shortest.indexOf(u'.');
    const QString whole = point < 0 ? shortest : shortest.left(point);
    QString fraction = point < 0 ? QString() : shortest.mid(point + 1);
    // Rounds by the written digits, with a half going away from zero. 0.15 is stored slightly
    // below 0.15 and would round to 0.1 as a binary number, but its digit after the first decimal
    // is a 5, so the result is 0.2.
    const bool roundUp = fraction.size() > decimals && fraction.at(decimals) >= u'5';
    QString digits = whole + fraction.left(decimals).leftJustified(decimals, u'0');
    if (roundUp) {
        // Carries the rounding leftwards through the nines. 59.95 gives the digits 599, which
        // become 600 and then "60.0"; 99.95 gives 999, which runs out of digits, gets a 1 in front
        // and becomes "100.0".
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits.at(i) == u'9')
            digits[i--] = u'0';
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    QString text
        = decimals > 0 ? digits.left(digits.size() - decimals) + u'.' + digits.right(decimals) : digits;
    // Keeps a small negative value from showing as "-0.0": -0.04 has only zeros left at one
    // decimal, so the sign is dropped.
    const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](QChar digit) { return digit == u'0'; });
    return value < 0 && !zero ? u'-' + text : text;
}

double SheetRow::score(Score which) const
{
    switch (which) {
    case Score::FirstCa:
        return ca1;
    case Score::SecondCa:
        return ca2;
    case Score::ThirdCa:
        return ca3;
    case Score::Exam:
        return exam;
    }
    return 0;
}

// Stores the value unchecked. The table relies on this to keep a wrong score as typed, so callers
// that must not keep one, such as the import, ask scoreProblem first.
void SheetRow::setScore(Score which, double value)
{
    switch (which) {
    case Score::FirstCa:
        ca1 = value;
        break;
    case Score::SecondCa:
        ca2 = value;
        break;
    case Score::ThirdCa:
        ca3 = value;
        break;
    case Score::Exam:
        exam = value;
        break;
    }
}

std::optional<Sheet> sheetFromReply(const QJsonValue &payload, const QString &subjectClassId)
{
    const QJsonObject data = payload.toObject();
    const QJsonObject subjectClass = data.value("subjectClass"_L1).toObject();
    // A reply that names another subject class (or none, from another request's copy) is not this sheet.
    if (textOf(subjectClass.value("_id"_L1)) != subjectClassId || !data.value("students"_L1).isArray())
        return std::nullopt;
    Sheet sheet;
    sheet.subjectClassId = subjectClassId;
    // Looking up a key in a value that is missing gives an undefined value and no error, so an
    // incomplete reply ends as empty labels.
    sheet.subjectName = textOf(subjectClass.value("subject"_L1)["subjectName"_L1]);
    const QJsonObject schoolClass = subjectClass.value("class"_L1).toObject();
    sheet.classLabel
        = QString(textOf(schoolClass.value("code"_L1)) + u' ' + textOf(schoolClass.value("subclass"_L1)))
              .trimmed();
    sheet.sessionLabel = textOf(subjectClass.value("session"_L1)["session"_L1]);
    sheet.termLabel = textOf(subjectClass.value("term"_L1)["term"_L1]);
    // Left unset when the reply has none, and saveWrite then sends no version either; a 0 put in
    // its place would be sent as a real version.
    if (data.value("version"_L1).isDouble())
        sheet.version = data.value("version"_L1).toInteger();
    // Saved scores by student id, so that each student's are found without searching the list
    // again. If an id occurs twice, the later assignment replaces the earlier one.
    QHash<QString, QJsonObject> saved;
    for (const QJsonValue &assignment : data.value("assignments"_L1).toArray())
        saved.insert(textOf(assignment["studentId"_L1]["_id"_L1]), assignment.toObject());
    // The student list decides which rows there are and in what order. A student without saved
    // scores finds an empty object and gets zeros, and scores of someone not on the list are left
    // out.
    for (const QJsonValue &value : data.value("students"_L1).toArray()) {
        const QJsonObject student = value.toObject();
        const QString id = textOf(student.value("_id"_L1));
        const QJsonObject scores = saved.value(id);
        sheet.rows.append({ id, fullName(student), textOf(student.value("registrationNumber"_L1)),
                            numberOf(scores.value("firstCA"_L1)), numberOf(scores.value("secondCA"_L1)),
                            numberOf(scores.value("thirdCA"_L1)), numberOf(scores.value("exam"_L1)) });
    }
    return sheet;
}

double caTotal(const SheetRow &row, int caCount)
{
    // With two CAs a third score still held in the row is ignored, so it cannot raise a total in
    // which no column shows it.
    return row.ca1 + row.ca2 + (caCount == 3 ? row.ca3 : 0);
}

double total(const SheetRow &row, int caCount)
{
    return caTotal(row, caCount) + row.exam;
}

double maximumOf(Score which)
{
    return which == Score::Exam ? MaxExam : MaxCa;
}

// The exam must stay last: the table counts the CAs as all but the last entry, and the export puts
// "Total CA" in front of the exam.
QList<Score> scoresShown(int caCount)
{
    if (caCount == 3)
        return { Score::FirstCa, Score::SecondCa, Score::ThirdCa, Score::Exam };
    return { Score::FirstCa, Score::SecondCa, Score::Exam };
}

std::optional<QString> scoreProblem(Score which, double value)
{
    const double maximum = maximumOf(which);
    // Doubling turns the steps of 0.5 into whole numbers: 12.5 gives 25 and passes, while 12.3
    // gives 24.6, which differs from 24 and is refused. Halves are exact in binary, so the
    // comparison needs no tolerance.
    if (!std::isfinite(value) || value < 0 || value > maximum || value * 2 != std::floor(value * 2))
        return u"%1 must be from 0 to %2, in steps of 0.5."_s.arg(scoreName(which), QString::number(maximum));
    return std::nullopt;
}

// Returns the first problem found, looking at single scores before the total. The total needs its
// own check because three full CAs and a full exam are each in range and come to 120.
std::optional<QString> rowProblem(const SheetRow &row, int caCount)
{
    for (Score which : scoresShown(caCount)) {
        if (auto problem = scoreProblem(which, row.score(which)))
            return problem;
    }
    if (total(row, caCount) > MaxTotal)
        return u"The scores add up to more than 100."_s;
    return std::nullopt;
}

int invalidRows(const QList<SheetRow> &rows, int caCount)
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [caCount](const SheetRow &row) {
        return rowProblem(row, caCount).has_value();
    }));
}

Summary summaryOf(const QList<SheetRow> &rows, int caCount)
{
    // Returns early because the average and the pass rate divide by the number of rows.
    if (rows.isEmpty())
        return { u"0%"_s, u"0%"_s, u"0%"_s };
    double sum = 0;
    double highest = 0;
    int passed = 0;
    // All students count, including those still at 0, so a sheet that is half filled in shows a
    // lower average and pass rate.
    for (const SheetRow &row : rows) {
        const double value = total(row, caCount);
        sum += value;
        highest = std::max(highest, value);
        passed += value >= PassMark ? 1 : 0;
    }
    const double count = double(rows.size());
    // The pass rate has no decimals: 2 of 3 students is 66.67 and shows as "67%".
    return { decimalText(sum / count, 1) + u'%', decimalText(highest, 1) + u'%',
             decimalText(passed * 100.0 / count, 0) + u'%' };
}

bool matchesSearch(const SheetRow &row, const QString &search)
{
    const QString wanted = search.trimmed().toLower();
    // A blank search keeps all rows. Otherwise the text may stand anywhere in the name or the
    // registration number, in either case of letters.
    return wanted.isEmpty() || row.name.toLower().contains(wanted)
        || row.regNumber.toLower().contains(wanted);
}

// Describes the save as one request with all rows, changed or not. The rows are passed apart from
// the sheet because the sheet still holds the ones last loaded or saved.
WriteDescriptor saveWrite(const Sheet &sheet, const QList<SheetRow> &rows, int caCount)
{
    QJsonArray assignments;
    for (const SheetRow &row : rows) {
        QJsonObject entry { { u"registrationNumber"_s, row.regNumber },
                            { u"term"_s, sheet.termLabel },
                            { u"session"_s, sheet.sessionLabel },
                            { u"firstCA"_s, row.ca1 },
                            { u"secondCA"_s, row.ca2 },
                            { u"exam"_s, row.exam } };
        // With two CAs the third is left out of the entry altogether, so no 0 is sent for a score
        // the sheet does not show.
        if (caCount == 3)
            entry.insert(u"thirdCA"_s, row.ca3);
        assignments.append(entry);
    }
    QJsonObject body { { u"assignments"_s, assignments } };
    if (sheet.version)
        body.insert(u"version"_s, *sheet.version);
    // The address must keep matching the pattern in writeKinds, and the names subjectName and
    // classLabel in the last object are the ones its text looks up, so a change here has to be
    // made there too.
    return { u"results"_s,
             u"UPDATE"_s,
             "POST",
             u"/result/add-assignment/"_s + sheet.subjectClassId,
             body,
             sheet.subjectClassId,
             QJsonObject { { u"subjectName"_s, sheet.subjectName }, { u"classLabel"_s, sheet.classLabel } } };
}

QString saveQueuedText()
{
    return u"Scores saved on this computer; they will be sent when the connection returns."_s;
}

QList<WriteKind> writeKinds()
{
    return { { u"scoresheet.save"_s, "POST", u"/result/add-assignment/*"_s, u"scoreSheets"_s,
               WaitingAction::Change, [](const QJsonObject &v) -> QString {
                   // For Maths, class 1 A and 30 entries this gives "Scores of Maths 1 A (30
                   // students)". The text is trimmed before the count is added, so a missing class
                   // label leaves no double space.
                   const QString subject = v.value("subjectName"_L1).toString();
                   return QString(u"Scores of "_s + (subject.isEmpty() ? u"a subject"_s : subject) + u' '
                                  + v.value("classLabel"_L1).toString())
                              .trimmed()
                       + u" ("_s + QString::number(v.value("assignments"_L1).toArray().size())
                       + u" students)"_s;
               } } };
}

// Builds the headings and then one line per student. Both loops put "Total CA" just before the
// exam, and they must stay in step or the cells slip under the wrong headings.
QList<QStringList> exportRows(const QList<SheetRow> &rows, int caCount, const QList<GradeBand> &bands)
{
    QStringList headings { u"Reg No"_s, u"Full Name"_s };
    for (Score which : scoresShown(caCount)) {
        if (which == Score::Exam)
            headings.append(u"Total CA"_s);
        headings.append(columnHeading(which));
    }
    headings.append({ u"Total"_s, u"Grade"_s, u"WAEC Grade"_s, u"Remark"_s });
    QList<QStringList> table { headings };
    for (const SheetRow &row : rows) {
        QStringList cells { row.regNumber, row.name };
        for (Score which : scoresShown(caCount)) {
            if (which == Score::Exam)
                cells.append(QString::number(caTotal(row, caCount)));
            // Written without the fixed decimal of the screen: 15 stays "15" and 12.5 stays
            // "12.5".
            cells.append(QString::number(row.score(which)));
        }
        const Grade grade = gradeOf(bands, total(row, caCount));
        cells.append(
            { QString::number(total(row, caCount)), u"Grade "_s + grade.letter, grade.letter, grade.remark });
        table.append(cells);
    }
    return table;
}

QString exportFileName(const QString &classLabel, const QString &subjectName)
{
    // Characters that file systems refuse, control characters and ".." each become an underscore,
    // so a label cannot point to another folder: "1/A" becomes "1_A".
    static const QRegularExpression refused(u"[\\\\/:*?\"<>|\\x00-\\x1f]|\\.\\."_s);
    QString name = classLabel + u'_' + subjectName + u"_Score_Sheet.xlsx"_s;
    name.replace(refused, u"_"_s);
    return name;
}

QString ImportOutcome::report() const
{
    QString text = u"%1 students matched, %2 rows not on this sheet."_s.arg(matched).arg(unmatched);
    if (!problems.isEmpty())
        text += u" Not taken, out of range: "_s + problems.join(u"; "_s) + u'.';
    return text;
}

// Matches the file's lines to students by registration number and takes the scores that pass the
// checks. It changes only the copy in the outcome, which the caller compares with its own rows to
// see whether anything is new.
ImportOutcome importScores(const QList<SheetRow> &rows, const QList<SheetRecords::Record> &records,
                           int caCount)
{
    ImportOutcome outcome { rows, 0, 0, {} };
    for (const SheetRecords::Record &record : records) {
        QString registration = record.values.value(u"Reg No"_s).trimmed();
        if (registration.isEmpty())
            registration = record.values.value(u"Registration Number"_s).trimmed();
        const auto row
            = std::find_if(outcome.rows.begin(), outcome.rows.end(), [&](const SheetRow &candidate) {
                  // A line without a registration number must match nobody; compared as text, it
                  // would equal a student whose number is empty too.
                  return !registration.isEmpty()
                      && sameRegistration(candidate.regNumber.trimmed(), registration);
              });
        if (row == outcome.rows.end()) {
            ++outcome.unmatched;
            continue;
        }
        // Counts lines found and not students changed: a line whose scores are all refused still
        // counts, and a student listed twice counts twice, with the later line's accepted scores
        // replacing the earlier ones.
        ++outcome.matched;
        // The scores are collected in a copy, so that a line whose total is refused further down
        // leaves the student as before.
        SheetRow updated = *row;
        for (Score which : scoresShown(caCount)) {
            const QString heading
                = record.values.contains(columnHeading(which)) ? columnHeading(which) : shortHeading(which);
            // A score with no column in the file keeps its present value, so a file with only exam
            // scores leaves the CAs alone.
            if (!record.values.contains(heading))
                continue;
            bool readable = false;
            const double value = record.values.value(heading).trimmed().toDouble(&readable);
            // An empty cell does not read as a number, so it is reported and the present score
            // stays, unlike an emptied field in the table, which stores 0. The line's other scores
            // can still be taken.
            if (!readable || scoreProblem(which, value)) {
                outcome.problems.append(u"row %1, %2"_s.arg(record.rowNumber).arg(heading));
                continue;
            }
            updated.setScore(which, value);
        }
        // Checked after the new scores have joined those that were kept. With three CAs of 20 on
        // the sheet, an exam score of 45 is in range but makes 105, so nothing from this line is
        // taken.
        if (rowProblem(updated, caCount)) {
            outcome.problems.append(u"row %1, total above 100"_s.arg(record.rowNumber));
            continue;
        }
        *row = updated;
    }
    return outcome;
}

} // namespace ScoreSheetRules
