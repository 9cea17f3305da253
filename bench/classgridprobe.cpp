// The class grid's keystroke, measured in a process with a window: 300 class arms in the
// classes screen's card grid, the search typed and erased letter by letter, each keystroke
// timed from the new filter to the grid painted. Prints "keystroke <median ms> <slowest ms>"
// and "floor <median ms>", the floor being the filter's pass over the records alone.
#include "academic/classes/classcells.h"
#include "academic/classes/classesrules.h"
#include "bench/benchrules.h"
#include "kit/cardgrid.h"
#include "kit/theme.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Arms = 300;
const QStringList ArmNames { u"Gold"_s, u"Ruby"_s, u"Diamond"_s, u"Emerald"_s, u"Silver"_s };
const QStringList Sections { u"Nursery"_s, u"Primary School"_s, u"Junior Secondary School"_s,
                             u"Senior Secondary School"_s };

QJsonArray arms()
{
    QJsonArray classes;
    for (int index = 0; index < Arms; ++index) {
        const int section = index % Sections.size();
        classes.append(QJsonObject {
            { u"_id"_s, u"c%1"_s.arg(index) },
            { u"code"_s, u"%1 %2"_s.arg(section < 2 ? u"Primary"_s : u"JSS"_s).arg(index / 20 + 1) },
            { u"subclass"_s, QString(ArmNames.at(index % ArmNames.size()) + QString::number(index / 100)) },
            { u"section"_s,
              QJsonObject { { u"_id"_s, u"x%1"_s.arg(section) }, { u"name"_s, Sections.at(section) } } },
            { u"status"_s, index % 17 == 0 ? u"inactive"_s : u"active"_s },
            { u"formMaster"_s, u"Teacher %1 Okafor"_s.arg(index % 40) },
            { u"createdBy"_s, QJsonObject { { u"firstName"_s, u"Ada"_s }, { u"surname"_s, u"Obi"_s } } } });
    }
    return classes;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    const QJsonArray records = arms();
    const ClassCells::Actions actions { [](const QJsonObject &) {}, [](const QJsonObject &) {},
                                        [](const QJsonObject &) {} };
    CardGrid grid(
        { u"Loading classes…"_s, u"No classes found"_s, {} },
        [actions](const QJsonObject &record, QWidget *parent) {
            return ClassCells::card(record, actions, parent);
        },
        3);
    grid.setPageSize(9, { 9, 18, 45, 90 });
    grid.resize(1100, 760);
    grid.show();
    grid.setRecords(records);
    // The grid makes its cards while the program is idle, as it is between the list's
    // arrival and the user's first keystroke.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 3000)
        QApplication::processEvents();

    QList<double> keystroke;
    QList<double> floor;
    for (int run = 0; run < runs; ++run) {
        for (const QString &search : BenchRules::typedAndErased(u"jss 1 gold"_s)) {
            QElapsedTimer clock;
            clock.start();
            grid.setMatcher([search](const QJsonObject &record) {
                return ClassesRules::matches(record, search, ClassesRules::allSections);
            });
            QCoreApplication::sendPostedEvents();
            grid.repaint();
            keystroke.append(double(clock.nsecsElapsed()) / 1e6);

            clock.restart();
            int passed = 0;
            for (const QJsonValue &record : records)
                passed += ClassesRules::matches(record.toObject(), search, ClassesRules::allSections) ? 1 : 0;
            floor.append(double(clock.nsecsElapsed()) / 1e6);
            if (passed != grid.shownCount())
                return 1;
        }
    }
    std::sort(keystroke.begin(), keystroke.end());
    std::printf("keystroke %.3f %.3f\nfloor %.3f\n", BenchRules::median(keystroke), keystroke.last(),
                BenchRules::median(floor));
    return 0;
}
