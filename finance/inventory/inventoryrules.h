#pragma once

#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"
#include "kit/statuspill.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the inventory screen shows and sends, as plain functions the tests call without widgets.
namespace InventoryRules {

inline const QString itemsListName = QStringLiteral("inventory");

// GET /inventory with limit 500, as the sync down prefetches it; the items come under data.items.
ListRequest itemsList();
// In the order of the chooser; the first is the default.
QStringList categories();

// A number field's value: 0 when empty or not a number.
double numberFrom(const QString &text);
// "₦" and the number in the computer's regional format.
QString money(double amount);
// A number as the user reads it: whole numbers without decimals.
QString quantityText(double quantity);

// "Low Stock" for "low_stock", and the pill's tone.
QString statusText(const QString &status);
StatusPill::Tone statusTone(const QString &status);

// "12 copies"
QString stockText(const QJsonObject &item);
double value(const QJsonObject &item);
bool canIssue(const QJsonObject &item);
// The search field: name or location, ignoring case.
bool matches(const QJsonObject &item, const QString &search);

struct Summary
{
    int items = 0;
    double value = 0;
    int lowStock = 0;
    int outOfStock = 0;
};
// Over every loaded item, whatever the search; the statuses are the server's.
Summary summarise(const QJsonArray &items);

// "12 Mar 2026 · Issued 5 to JSS 1 A (term start)", newest first, at most eight.
QStringList movementLines(const QJsonObject &item);

struct ItemForm
{
    QString name;
    QString category;
    QString quantity;
    QString minThreshold;
    QString unit;
    QString unitCost;
    QString location;
    QString supplier;
};
// The form's values of a stored item, or of an item write sent before.
ItemForm itemFormOf(const QJsonObject &item);
// The form's one check: the problem to show, or empty. withQuantity for a new item.
QString itemProblem(const ItemForm &form, bool withQuantity);
QString restockProblem(const QString &quantity);
QString issueProblem(const QString &quantity, const QJsonObject &item, const QString &issuedTo);

WriteDescriptor addWrite(const ItemForm &form);
WriteDescriptor editWrite(const QString &itemId, const ItemForm &form);
WriteDescriptor restockWrite(const QJsonObject &item, const QString &quantity, const QString &notes);
WriteDescriptor issueWrite(const QJsonObject &item, const QString &quantity, const QString &issuedTo,
                           const QString &note);
WriteDescriptor deleteWrite(const QJsonObject &item);

QList<WriteKind> writeKinds();

} // namespace InventoryRules
