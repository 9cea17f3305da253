#pragma once

#include <QJsonObject>

#include <functional>

class QWidget;

// How a class arm looks in the screen's card grid.
namespace ClassCells {

struct Actions
{
    std::function<void(const QJsonObject &schoolClass)> assignFormMaster;
    std::function<void(const QJsonObject &schoolClass)> edit;
    std::function<void(const QJsonObject &schoolClass)> remove;
};

// Section, code and arm, form master, creator, status, and the three row actions.
QWidget *card(const QJsonObject &schoolClass, const Actions &actions, QWidget *parent);

} // namespace ClassCells
