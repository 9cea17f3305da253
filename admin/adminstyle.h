#pragma once

#include <QString>

// The style sheets of the administration screens, each applied to its page only.
namespace AdminStyle {

// The rules in ":/admin/<screen>/<screen>.qss"; empty when there are none.
QString sheet(const QString &screen);

} // namespace AdminStyle
