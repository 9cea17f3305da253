#pragma once

#include <QColor>

// The product's colours. Screens name these instead of writing hex values.
namespace Colors {
inline const QColor ground { 0xF3, 0xF4, 0xFF }; // lavender window ground
inline const QColor surface { 0xFF, 0xFF, 0xFF }; // cards and panels
inline const QColor border { 0xE5, 0xE7, 0xEB }; // light card borders
inline const QColor ink { 0x1E, 0x1B, 0x4B }; // headings
inline const QColor text { 0x37, 0x41, 0x51 }; // body text
inline const QColor muted { 0x6B, 0x72, 0x80 }; // secondary text
inline const QColor indigo { 0x4F, 0x46, 0xE5 }; // accents, focus, links
inline const QColor indigoSoft { 0xEE, 0xF2, 0xFF }; // selected rows, icon tiles
inline const QColor brandStart { 0x63, 0x66, 0xF1 }; // primary button gradient
inline const QColor brandEnd { 0x7C, 0x3A, 0xED };
inline const QColor rose { 0xE1, 0x1D, 0x48 }; // errors and danger
inline const QColor roseSoft { 0xFF, 0xF1, 0xF2 };
inline const QColor roseBorder { 0xFE, 0xCD, 0xD3 };
inline const QColor amber { 0xB4, 0x53, 0x09 }; // offline and waiting
inline const QColor amberSoft { 0xFF, 0xFB, 0xEB };
inline const QColor amberBorder { 0xFD, 0xE6, 0x8A };
inline const QColor green { 0x04, 0x78, 0x57 }; // success
inline const QColor greenSoft { 0xEC, 0xFD, 0xF5 };
} // namespace Colors
