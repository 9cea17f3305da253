#pragma once

#include <QJsonObject>

#include <functional>

class QWidget;

// A campus as a card: badges, its actions, name, place, contacts and counts.
namespace BranchCards {

struct Actions
{
    std::function<void(const QJsonObject &branch)> edit;
    std::function<void(const QJsonObject &branch)> remove;
    std::function<void(const QJsonObject &branch)> makeMain;
};
QWidget *card(const QJsonObject &branch, const Actions &actions, QWidget *parent);

} // namespace BranchCards
