#pragma once

#include <QJsonObject>

#include <functional>

class QWidget;

// Cells the session and term tables and the section cards share.
namespace PeriodCells {
// The record's status as a pill, green when active.
QWidget *statusPill(const QJsonObject &record, QWidget *parent);
// "Current Active" for the active record, else a "Make Active" button calling activate.
QWidget *activationCell(const QJsonObject &record, const std::function<void()> &activate, QWidget *parent);
} // namespace PeriodCells
