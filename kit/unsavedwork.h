#pragma once

#include <QString>

#include <functional>

class QWidget;

// A screen that holds input the user has not saved yet. Before the workspace takes the screen
// away (another tab, closing its tab) it asks the screen first, so no edit is lost unasked.
class UnsavedWork
{
public:
    virtual ~UnsavedWork() = default;

    virtual bool hasUnsavedWork() const = 0;
    // Asks the user whether to discard the unsaved input; `leave` runs only once they agree.
    virtual void askBeforeLeaving(std::function<void()> leave) = 0;

protected:
    UnsavedWork() = default;
    UnsavedWork(const UnsavedWork &) = default;
    UnsavedWork &operator=(const UnsavedWork &) = default;
};

// What a screen says of the input it would lose: the box's title, its sentence, and the box's
// object name.
struct DiscardQuestion
{
    QString title;
    QString text;
    QString objectName;
};

// The one "discard unsaved changes?" question, for askBeforeLeaving: runs `leave` at once when
// nothing is unsaved; otherwise asks in a box over the screen that does not block (Discard, or
// Cancel, the default) and runs `leave` only once the user chose Discard. The box goes with the
// screen, and so does `leave`.
void askToDiscard(QWidget *screen, bool unsaved, const DiscardQuestion &question,
                  std::function<void()> leave);
