#pragma once

#include <QJsonObject>

#include <functional>

class QWidget;

// The card of one staff member in the directory's grid.
namespace StaffCards {

using RowAction = std::function<void(const QJsonObject &staff)>;

struct Actions
{
    RowAction viewProfile;
    RowAction edit;
    RowAction resetPassword;
    RowAction toggleStatus;
    // Whether the signed-in user may act on this member; without it the card offers only the profile.
    std::function<bool(const QJsonObject &staff)> mayManage;
};

QWidget *card(const QJsonObject &staff, const Actions &actions, QWidget *parent);

} // namespace StaffCards
