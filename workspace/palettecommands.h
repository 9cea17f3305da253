#pragma once

#include <QList>
#include <QString>

// The entries of the command palette and how typing narrows them.
namespace PaletteCommands {

enum class Action { OpenTab, SyncAll };

struct Command
{
    QString id;
    QString title;
    QString category;
    Action action;
    QString tabId; // for OpenTab
    QString tabTitle; // for OpenTab
};

inline const QString navigationCategory = QStringLiteral("Navigation");

const QList<Command> &all();
// The commands whose title holds the text, in any letter case, in their usual order.
QList<Command> matching(const QString &text);

} // namespace PaletteCommands
