#pragma once

#include <QJsonArray>

#include <functional>

class QWidget;

// How one day of the week looks: a card with the day, its number of periods and its
// periods by start time, each with a remove button.
namespace TimetableCells {

using Remove = std::function<void(qsizetype position)>;

// remove gets the period's position in the whole list of slots; none when the week is read-only.
QWidget *dayCard(const QString &day, const QJsonArray &slots, const Remove &remove, QWidget *parent);

} // namespace TimetableCells
