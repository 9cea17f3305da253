#pragma once

#include <functional>

class QWidget;

// Runs work once the window's first frame is on screen, so that what that frame
// does not need (plugins the network stack loads, the window icon) does not
// delay it. The window must have its platform window already.
void afterFirstFrame(QWidget &window, std::function<void()> work);
