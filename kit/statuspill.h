#pragma once

#include <QString>

class QLabel;
class QWidget;

// A record's state as a small rounded pill; the tone picks its colours.
namespace StatusPill {
enum class Tone { Positive, Neutral, Warning, Negative, Info };

QLabel *make(const QString &text, Tone tone, QWidget *parent = nullptr);
// The pill inside a holder that keeps it at its own size in a stretched table cell.
QWidget *cell(const QString &text, Tone tone, QWidget *parent);
// Shows another state in a pill made by cell(), for a table row that keeps its widgets.
void setState(QWidget *cell, const QString &text, Tone tone);
// Any widget kept at its own size, vertically centred, in a table cell.
QWidget *holding(QWidget *inner, QWidget *parent);
} // namespace StatusPill
