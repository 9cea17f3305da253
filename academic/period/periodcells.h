#pragma once

#include "kit/recordcolumn.h"

#include <QJsonObject>

#include <functional>

class QWidget;

// How sessions, terms and sections look in the screen's lists.
namespace PeriodCells {
using Activate = std::function<void(const QJsonObject &record)>;

// Session or term columns: the row texts, then the status pill, then the activation.
QList<RecordColumn> sessionColumns(const Activate &activate);
QList<RecordColumn> termColumns(const Activate &activate);
// A section as a card: its code tile, status, name and code.
QWidget *sectionCard(const QJsonObject &section, QWidget *parent);
} // namespace PeriodCells
