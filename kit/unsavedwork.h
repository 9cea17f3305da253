#pragma once

#include <functional>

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
