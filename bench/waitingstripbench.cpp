#include "academic/period/academicperiodrules.h"
#include "bench/benches.h"
#include "core/waitingrows.h"

#include <QElapsedTimer>

using namespace BenchRules;
using namespace Qt::StringLiterals;

namespace {

constexpr int waitingWrites = 1000;
constexpr double targetMs = 5;

QueuedMutation queued(const WriteDescriptor &write, int index)
{
    return queuedWrite(
        write, u"offline-mut-%1-%2"_s.arg(1700000000000LL + index).arg(index % 36, 5, 36, QChar(u'0')));
}

// A year set up offline, many times over: sessions, terms under those sessions while
// they wait, and sections. The terms' strip is the dearest: its writes build on others,
// so every waiting name and every blocker in the queue is worked out.
QList<QueuedMutation> yearsSetUpOffline()
{
    QList<QueuedMutation> queue;
    QString session;
    for (int index = 0; queue.size() < waitingWrites; ++index) {
        switch (index % 3) {
        case 0:
            queue.append(
                queued(AcademicPeriodRules::createSessionWrite(u"%1/%2"_s.arg(2000 + index).arg(2001 + index),
                                                               QDate(2030, 9, 1), QDate(2031, 7, 1)),
                       index));
            session = queue.last().localId;
            break;
        case 1:
            queue.append(queued(AcademicPeriodRules::createTermWrite(u"1st"_s, session, QDate(2030, 9, 8),
                                                                     QDate(2030, 12, 12)),
                                index));
            break;
        default:
            queue.append(queued(AcademicPeriodRules::createSectionWrite(u"Section %1"_s.arg(index)), index));
        }
    }
    return queue;
}

} // namespace

QList<Row> Benches::waitingStrip(const BenchOptions &options)
{
    WriteCatalog catalog;
    for (WriteKind &kind : AcademicPeriodRules::writeKinds())
        catalog.add(std::move(kind));
    const QList<QueuedMutation> queue = yearsSetUpOffline();
    QList<double> times;
    qsizetype rows = 0;
    for (int run = 0; run < std::max(options.runs, 1) * 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        rows = WaitingRows::forList(queue, catalog, AcademicPeriodRules::termsListName).size();
        times.append(double(clock.nsecsElapsed()) / 1e6);
    }
    if (rows != waitingWrites / 3)
        return { failedRow(u"waiting strip"_s, u"the strip held %1 rows"_s.arg(rows)) };
    std::sort(times.begin(), times.end());
    // The median judges: on a shared machine the slowest run says more about the scheduler
    // than about the strip; it is shown all the same.
    const double typical = median(times);
    return { { u"waiting strip: one list's rows from 1,000 waiting writes (median; slowest)"_s,
               u"%1 (%2)"_s.arg(durationText(typical), durationText(times.last())),
               {},
               {},
               u"< 5 ms"_s,
               typical < targetMs } };
}
