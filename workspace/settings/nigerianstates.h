#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Nigeria's 36 states and the Federal Capital Territory with their local government
// areas, in the order the school information form offers them.
namespace NigerianStates {

struct State
{
    QString name;
    QStringList areas;
};

const QList<State> &all();
QStringList names();
// The areas of the state of that name in any letter case; none for an unknown state.
QStringList areasOf(const QString &state);

} // namespace NigerianStates
