#pragma once

#include <QList>
#include <QString>

// The contextual buttons under the tab strip, chosen by the active tab.
namespace ActionRowPlan {

enum class Kind {
    SyncDown, // refresh the shared stores and the offline cache
    OpenTab, // argument: the tab id, opened with its default title
    Message, // argument: the text of a plain message box
    PrintWindow, // the system print dialog for the whole window
};

struct Action
{
    QString label;
    Kind kind;
    QString argument;
};

struct Row
{
    QString caption; // shown before the buttons; may be empty
    QList<Action> actions;
};

Row forTab(const QString &tabId);

} // namespace ActionRowPlan
