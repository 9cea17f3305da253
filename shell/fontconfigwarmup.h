#pragma once

#include <thread>

// Where text is drawn through fontconfig (Linux and the other Unixes), fontconfig
// reads its configuration, a few dozen XML files, the first time any text is laid
// out: several milliseconds on the main thread, on the way to the first frame.
// Started before the application object, this reads it on a thread of its own
// while the connection to the display is being set up; fontconfig keeps one
// configuration per process, so Qt later finds it loaded. Elsewhere it does nothing.
// The returned thread is joined when it goes out of scope.
std::jthread warmUpFontConfiguration();
