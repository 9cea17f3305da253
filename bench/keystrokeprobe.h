#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

// A list screen's search field, typed into as a user types, for the probes of list screens.
namespace KeystrokeProbe {

struct Search
{
    // The filter's pass over the screen's records alone: how many match the text.
    std::function<int(const QString &text)> floorPass;
    // Whether the screen shows what that many matches make (the rows of its first page).
    std::function<bool(int matches)> shows;
};

// Types `typed` into field a letter at a time and erases it again, runs times over. Each
// keystroke is timed from the new text to `screen` painted with its result: the screen's
// filter, the rows of its first page made and placed, the paint; the event loop then runs
// until idle, untimed, as between the keystrokes of a user. The floor pass is timed
// beside it. Prints "keystroke <median> <slowest>" and "floor <median>"; false, with nothing
// printed, when the screen showed something else than the floor pass found.
bool typeAndPrint(QLineEdit &field, QWidget &screen, const QString &typed, int runs, const Search &search);

} // namespace KeystrokeProbe
