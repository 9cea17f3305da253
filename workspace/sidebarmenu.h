#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The navigation sidebar's items and who sees them. This is the only place where
// navigation is gated by role; every screen applies its own checks as well.
namespace SidebarMenu {

struct Item
{
    QString label;
    QString tabId;
    QString icon; // a line icon of the assets, by name
    QStringList roles; // empty: everyone
};

// All items, in their order.
const QList<Item> &items();
// The user's staff type and permissions, in lower case.
QSet<QString> roleSet(const QJsonObject &user);
bool isVisibleTo(const Item &item, const QJsonObject &user);
QList<Item> visibleItems(const QJsonObject &user);
// Whether the user may have a tab with this id open: the sidebar's rule for its
// items; tabs the sidebar does not list are left to their screen's own checks.
bool mayOpen(const QString &tabId, const QJsonObject &user);

} // namespace SidebarMenu
