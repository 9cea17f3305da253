#include "bench/keystrokeprobe.h"

#include "bench/benchrules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>

namespace KeystrokeProbe {

bool typeAndPrint(QLineEdit &field, QWidget &screen, const QString &typed, int runs, const Search &search)
{
    QList<double> keystrokes;
    QList<double> floor;
    for (int run = 0; run < runs; ++run) {
        for (const QString &text : BenchRules::typedAndErased(typed)) {
            QElapsedTimer clock;
            clock.start();
            field.setText(text);
            QCoreApplication::sendPostedEvents();
            screen.repaint();
            keystrokes.append(double(clock.nsecsElapsed()) / 1e6);

            clock.restart();
            const int matches = search.floorPass(text);
            floor.append(double(clock.nsecsElapsed()) / 1e6);
            if (!search.shows(matches)) {
                std::fprintf(stderr, "the screen does not show the %d matches of \"%s\"\n", matches,
                             qPrintable(text));
                return false;
            }
            // Between two keystrokes the event loop is idle, as it is while a user types: the
            // rows of the page before are deleted then, after the new page was painted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    std::sort(keystrokes.begin(), keystrokes.end());
    std::printf("keystroke %.3f %.3f\nfloor %.3f\n", BenchRules::median(keystrokes), keystrokes.last(),
                BenchRules::median(floor));
    return true;
}

} // namespace KeystrokeProbe
