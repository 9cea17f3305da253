#pragma once

class QLabel;
class QString;
class QWidget;

// The labels the settings panes share: a card's heading and a line of plain text
// (server texts are never read as rich text).
namespace SettingsLabels {
QLabel *heading(const QString &text, QWidget *parent);
// Drawn as the screen's style sheet draws objectName (settingsMuted, updatePill...).
QLabel *plain(const QString &text, const QString &objectName, QWidget *parent);
} // namespace SettingsLabels
