#pragma once

class QApplication;

namespace Theme {
// One look for the whole program: palette, font and the style sheet that the
// kit's object names and "variant" properties select from.
void apply(QApplication &application);
} // namespace Theme
