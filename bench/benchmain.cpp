/*
 * Reads the command line into one BenchOptions, runs the chosen benchmarks one after another and
 * prints their rows as a single table. The options are checked before any benchmark starts, so a
 * wrong name or an unreadable password file costs no measuring time. Progress and errors go to
 * stderr, which leaves stdout to the table. The same program also serves as a probe process: with
 * --hydrate-probe it does one timed hydrate and returns before the checks. Otherwise the exit code
 * is 0 when no row misses its target, 1 when one does and 2 when the run could not be set up.
 */
#include "bench/benches.h"
#include "shell/applicationidentity.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The names --only accepts, also used for its help text and its default. The order here does not
// set the running order, which is that of the runBench calls in main. A new benchmark needs both
// an entry here and such a call.
const QStringList allBenches {
    QStringLiteral("startup"), QStringLiteral("sync"),   QStringLiteral("server"),   QStringLiteral("cache"),
    QStringLiteral("queue"),   QStringLiteral("strip"),  QStringLiteral("sheet"),    QStringLiteral("grid"),
    QStringLiteral("results"), QStringLiteral("scores"), QStringLiteral("students"), QStringLiteral("fees")
};

// Returns 2 so that callers can tell a run that never started from one whose figures missed their
// targets, which gives 1.
int fail(const QString &message)
{
    std::fprintf(stderr, "quillory-bench: %s\n", qPrintable(message));
    return 2;
}

} // namespace

// The reason takes the place of a figure and the three values after it stay empty, so a failed
// measurement still has its line in the table.
BenchRules::Row Benches::failedRow(const QString &metric, const QString &reason)
{
    return { metric, QStringLiteral("failed: ") + reason, {}, {}, {}, false };
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The profile the benchmark prepares for the program is found under the program's name.
    QCoreApplication::setApplicationName(ApplicationIdentity::productName);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Measures Quillory against its floors, with the reference server answering at --api-url."));
    parser.addHelpOption();
    const QCommandLineOption apiUrl(QStringLiteral("api-url"), QStringLiteral("The server's base URL."),
                                    QStringLiteral("url"));
    const QCommandLineOption email(QStringLiteral("email"), QStringLiteral("A director's e-mail address."),
                                   QStringLiteral("address"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"),
                                          QStringLiteral("A file holding the director's password."),
                                          QStringLiteral("path"));
    const QCommandLineOption quillory(QStringLiteral("quillory"), QStringLiteral("The program to measure."),
                                      QStringLiteral("path"));
    const QCommandLineOption minimalWindow(QStringLiteral("minimal-window"),
                                           QStringLiteral("The empty Qt window that is the start-up floor."),
                                           QStringLiteral("path"));
    const QCommandLineOption wrk(QStringLiteral("wrk"), QStringLiteral("The HTTP load generator."),
                                 QStringLiteral("path"), QStringLiteral("wrk"));
    const QCommandLineOption floorReply(
        QStringLiteral("floor-reply-file"),
        QStringLiteral("The file the server answers at /floor-reply (the server benchmark writes it)."),
        QStringLiteral("path"));
    const QCommandLineOption runs(QStringLiteral("runs"),
                                  QStringLiteral("Runs per figure (the median is shown)."),
                                  QStringLiteral("count"), QStringLiteral("7"));
    const QCommandLineOption only(
        QStringLiteral("only"),
        QStringLiteral("Comma-separated benchmarks to run: %1.").arg(allBenches.join(u", ")),
        QStringLiteral("names"), allBenches.join(u','));
    // This option and the next are not const because their flags are set after construction, to
    // keep them out of --help.
    QCommandLineOption hydrateProbe(QStringLiteral("hydrate-probe"),
                                    QStringLiteral("Internal: one timed hydrate of a stored cache."),
                                    QStringLiteral("folder"));
    QCommandLineOption bare(QStringLiteral("bare"), QStringLiteral("Internal: the hydrate's floor."));
    hydrateProbe.setFlags(QCommandLineOption::HiddenFromHelp);
    bare.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({ apiUrl, email, passwordFile, quillory, minimalWindow, wrk, floorReply, runs, only,
                        hydrateProbe, bare });
    // Prints the message and exits by itself on --help or an unknown option, so the code below
    // sees only options that were declared.
    parser.process(application);
    // Comes before the required options are checked, since a probe is started with just a folder
    // and perhaps --bare.
    if (parser.isSet(hydrateProbe))
        return Benches::hydrateProbe(parser.value(hydrateProbe), parser.isSet(bare));

    BenchOptions options;
    options.apiBaseUrl = QUrl(parser.value(apiUrl));
    options.email = parser.value(email);
    options.quilloryProgram = parser.value(quillory);
    options.minimalWindowProgram = parser.value(minimalWindow);
    options.wrkProgram = parser.value(wrk);
    options.floorReplyFile = parser.value(floorReply);
    // Text that is not a number reads as 0, so "abc", 0 and negative counts all give one run.
    options.runs = std::max(1, parser.value(runs).toInt());
    if (!options.apiBaseUrl.isValid() || options.apiBaseUrl.scheme().isEmpty() || options.email.isEmpty())
        return fail(QStringLiteral("--api-url and --email are required"));
    QFile password(parser.value(passwordFile));
    if (!password.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the password file %1").arg(password.fileName()));
    // Trimming drops the newline an editor leaves at the end of the file; a password cannot
    // therefore begin or end with white space.
    options.password = QString::fromUtf8(password.readAll()).trimmed();

    const QStringList chosen = parser.value(only).split(u',', Qt::SkipEmptyParts);
    for (const QString &name : chosen)
        if (!allBenches.contains(name))
            return fail(QStringLiteral("no benchmark is called %1").arg(name));
    // Without --only every benchmark is chosen, startup among them, so a plain run needs both
    // programs too.
    if (chosen.contains(u"startup")
        && (options.quilloryProgram.isEmpty() || options.minimalWindowProgram.isEmpty()))
        return fail(QStringLiteral("the start-up benchmark needs --quillory and --minimal-window"));

    // The folder is removed when this object is destroyed, so it has to live until the last
    // benchmark has returned.
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("cannot create a scratch folder"));
    options.workFolder = work.path();

    QList<BenchRules::Row> rows;
    // Looks each name up in the chosen list, so "--only fees,startup" still runs startup first,
    // and a name given twice runs once.
    const auto runBench = [&](const QString &name, QList<BenchRules::Row> (*bench)(const BenchOptions &)) {
        if (!chosen.contains(name))
            return;
        std::fprintf(stderr, "Running the %s benchmark...\n", qPrintable(name));
        rows.append(bench(options));
    };
    // The queue benchmark leaves thousands of sections behind, and the students benchmark
    // thousands of students, so they come after every figure that reads the demo school.
    runBench(QStringLiteral("startup"), Benches::startupAndMemory);
    runBench(QStringLiteral("sync"), Benches::syncDown);
    runBench(QStringLiteral("server"), Benches::server);
    runBench(QStringLiteral("cache"), Benches::offlineCache);
    runBench(QStringLiteral("queue"), Benches::mutationQueue);
    runBench(QStringLiteral("strip"), Benches::waitingStrip);
    runBench(QStringLiteral("sheet"), Benches::spreadsheetRead);
    runBench(QStringLiteral("grid"), Benches::classGrid);
    runBench(QStringLiteral("results"), Benches::resultGeneration);
    runBench(QStringLiteral("scores"), Benches::scores);
    runBench(QStringLiteral("students"), Benches::students);
    runBench(QStringLiteral("fees"), Benches::fees);

    std::printf("%s", qPrintable(BenchRules::formatTable(rows)));
    // A row without a verdict does not count against the run; only one whose target was set and
    // missed makes the exit code 1.
    const bool allMet = std::all_of(rows.cbegin(), rows.cend(),
                                    [](const BenchRules::Row &row) { return !row.met || *row.met; });
    return allMet ? 0 : 1;
}
