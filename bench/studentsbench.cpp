#include "bench/benches.h"
#include "bench/benchsession.h"
#include "bench/probe.h"
#include "kit/listload.h"
#include "people/students/studentsrules.h"
#include "spreadsheet/sheetread.h"
#include "spreadsheet/sheetrecords.h"
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"

#include <QDateTime>
#include <QElapsedTimer>

using namespace BenchRules;
using namespace Qt::StringLiterals;

namespace {

constexpr int admitted = 2000;
constexpr double displayTargetMs = 300;
constexpr double admissionTargetMs = 5000;
// Each round admits 2,000 students to the demo school for good, so fewer rounds are taken
// than of the quicker figures.
constexpr int maximumRounds = 3;

// The import's own template, 2,000 students spread over the school's classes. The tag makes
// every registration number new to the school, also on a server kept from an earlier run.
std::optional<QString> writeAdmissions(const QString &path, const QJsonArray &classes, const QString &tag)
{
    QStringList labels;
    for (const QJsonValue &schoolClass : classes) {
        if (schoolClass[u"section"_s].isObject())
            labels.append(StudentsRules::classLabel(schoolClass.toObject()));
    }
    if (labels.isEmpty())
        return u"the school has no class with a section"_s;
    QList<QStringList> rows { { u"First Name"_s, u"Last Name"_s, u"Gender"_s, u"Registration Number"_s,
                                u"Class"_s, u"Guardian Name"_s, u"Guardian Phone"_s, u"Relationship"_s,
                                u"Address"_s, u"City"_s, u"State"_s } };
    for (int index = 0; index < admitted; ++index) {
        const QString surname = u"Bench%1"_s.arg(index % 97);
        rows.append({ u"Student%1"_s.arg(index), surname, index % 2 ? u"Female"_s : u"Male"_s,
                      u"%1/%2"_s.arg(tag).arg(index, 4, 10, QChar(u'0')), labels.at(index % labels.size()),
                      u"Parent "_s + surname, u"0803%1"_s.arg(index, 7, 10, QChar(u'0')), u"Mother"_s,
                      u"%1 Allen Avenue"_s.arg(index % 200 + 1), u"Ikeja"_s, u"Lagos"_s });
    }
    return Spreadsheet::writeWorkbook(path, u"Students"_s, rows);
}

// One admission end to end, as the directory's bulk upload makes it: the workbook read, its
// rows built and checked by the directory's rules, the list sent through the queue and
// answered once the server has stored every student. None, with problem set, when a step refused.
std::optional<double> admit(CoreStores &stores, const QString &path, const QJsonArray &classes,
                            QString &problem)
{
    QElapsedTimer clock;
    clock.start();
    const auto sheet = Spreadsheet::readFirstSheet(path);
    if (!sheet) {
        problem = sheet.error().message;
        return std::nullopt;
    }
    const QList<StudentsRules::ImportRow> rows
        = StudentsRules::importRows(SheetRecords::fromRows(sheet.value()), classes);
    if (const QString refusal = StudentsRules::importProblem(rows); !refusal.isEmpty()) {
        problem = refusal;
        return std::nullopt;
    }
    const WriteResult sent
        = QuilloryTest::waitFor(stores.queue.run(stores.api, StudentsRules::importWrite(rows)));
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    if (!sent || sent.value().pending) {
        problem = sent ? u"the import was kept on this computer"_s : sent.error().message;
        return std::nullopt;
    }
    return elapsed;
}

// How many students the school has whose registration number holds the tag.
qint64 studentsTagged(CoreStores &stores, const QString &tag)
{
    const ApiResult found = QuilloryTest::waitFor(
        stores.api.get(u"/student"_s, { { { u"limit"_s, 1 }, { u"search"_s, tag } } }));
    return found && !found.value().fromOfflineCache ? found.value().data[u"total"_s].toInteger() : -1;
}

} // namespace

QList<Row> Benches::students(const BenchOptions &options)
{
    QList<Row> rows;
    const ProbeRun probe = runProbe(u"students"_s, options.runs);
    const QString displayMetric = u"students: first display of 5,000 from the offline cache (median)"_s;
    if (const std::optional<double> display = probe.figure("display"))
        rows.append({ displayMetric, durationText(*display), u"—"_s, u"—"_s, u"< 300 ms"_s,
                      *display < displayTargetMs });
    else
        rows.append(failedRow(displayMetric, probe.missing("display")));
    rows.append(keystrokeRow(u"students: a search keystroke over 5,000"_s, probe));

    const QString metric = u"students: admit 2,000 from a workbook, end to end (median)"_s;
    CoreStores stores(options.apiBaseUrl, options.workFolder + u"/students-admission"_s);
    for (WriteKind &kind : StudentsRules::writeKinds())
        stores.queue.catalog().add(std::move(kind));
    if (const std::optional<QString> refusal = signIn(stores, options))
        return rows << failedRow(metric, *refusal);
    const ListLoad classes = QuilloryTest::waitFor(loadList(stores.api, StudentsRules::classesList()));
    const QJsonArray schoolClasses = StudentsRules::flatClasses(classes.records);
    const QString runTag = u"BEN"_s + QString::number(QDateTime::currentMSecsSinceEpoch(), 36).toUpper();
    QList<double> admissions;
    for (int round = 0; round < std::min(options.runs, maximumRounds); ++round) {
        const QString tag = u"%1R%2"_s.arg(runTag).arg(round);
        const QString path = options.workFolder + u"/admissions-%1.xlsx"_s.arg(round);
        if (const std::optional<QString> unwritten = writeAdmissions(path, schoolClasses, tag))
            return rows << failedRow(metric, *unwritten);
        QString problem;
        const std::optional<double> elapsed = admit(stores, path, schoolClasses, problem);
        if (!elapsed)
            return rows << failedRow(metric, problem);
        if (const qint64 stored = studentsTagged(stores, tag); stored != admitted)
            return rows << failedRow(metric,
                                     u"the server holds %1 of the %2 students"_s.arg(stored).arg(admitted));
        admissions.append(*elapsed);
    }
    const double admission = median(admissions);
    rows.append(
        { metric, durationText(admission), u"—"_s, u"—"_s, u"< 5 s"_s, admission < admissionTargetMs });
    return rows;
}
