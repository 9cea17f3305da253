/*
 * Describes the stock table column by column: plain columns turn an item's JSON into text, while
 * Status and Actions build a widget for each row. The figures and status wording come from
 * InventoryRules, so the table agrees with the dialogs and the summary. Button clicks go out
 * through the RowActions callbacks, each with the row's item.
 */
#include "finance/inventory/inventorycells.h"

#include "assets/assets.h"
#include "finance/inventory/inventoryrules.h"
#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/icontint.h"
#include "kit/statuspill.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QPushButton *action(QWidget *parent, const QString &objectName, const QString &text, const QString &icon,
                    const QColor &tint, const QString &tip)
{
    QPushButton *button = Buttons::secondary(text, parent);
    button->setObjectName(objectName);
    // A button without an icon shows its text; one with an icon has no text here, so the tip is
    // also its accessible name.
    if (!icon.isEmpty()) {
        button->setIcon(IconTint::icon(Assets::icon(icon), tint));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    }
    return button;
}

QWidget *actionsCell(const QJsonObject &item, const InventoryCells::RowActions &actions, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The order sets the layout from left to right, and the line after the loop finds Issue by its
    // position.
    const QList<std::pair<QPushButton *, std::function<void(const QJsonObject &)>>> buttons = {
        { action(cell, u"restockItem"_s, u"Restock"_s, {}, {}, {}), actions.restock },
        { action(cell, u"issueItem"_s, u"Issue"_s, {}, {}, {}), actions.issue },
        { action(cell, u"editItem"_s, {}, u"pencil"_s, Colors::indigo, u"Edit"_s), actions.edit },
        { action(cell, u"deleteItem"_s, {}, u"trash"_s, Colors::rose, u"Delete"_s), actions.remove },
    };
    for (const auto &[button, run] : buttons) {
        // The callback and the item are captured by value, so a click works with the item as it
        // was when the row was built. An empty std::function throws when called, so each callback
        // has to be set.
        QObject::connect(button, &QPushButton::clicked, button, [run, item] { run(item); });
        layout->addWidget(button);
    }
    // Index 1 is Issue; it is disabled when the quantity is zero or missing. Moving the entries
    // means changing this index.
    buttons.at(1).first->setEnabled(InventoryRules::canIssue(item));
    return StatusPill::holding(cell, parent);
}

} // namespace

QList<RecordColumn> InventoryCells::columns(const RowActions &actions)
{
    // The returned getter keeps only the pointer, so the name must outlive the columns, as a
    // string literal does. A missing or non-text value gives an empty cell.
    const auto field = [](const char *name) {
        return [name](const QJsonObject &item) { return item.value(QLatin1String(name)).toString(); };
    };
    return {
        { u"Item"_s, field("itemName"), {}, true },
        { u"Category"_s, field("category"), {}, false },
        { u"In stock"_s, InventoryRules::stockText, {}, false },
        { u"Value"_s,
          [](const QJsonObject &item) { return InventoryRules::money(InventoryRules::value(item)); },
          {},
          false },
        { u"Location"_s,
          [](const QJsonObject &item) {
              const QString location = item.value("location"_L1).toString();
              return location.isEmpty() ? u"—"_s : location;
          },
          {},
          false },
        { u"Status"_s,
          {},
          [](const QJsonObject &item, QWidget *parent) {
              const QString status = item.value("status"_L1).toString();
              return StatusPill::cell(InventoryRules::statusText(status), InventoryRules::statusTone(status),
                                      parent);
          } },
        { u"Actions"_s,
          {},
          [actions](const QJsonObject &item, QWidget *parent) {
              // The callbacks were copied into this builder, so the caller's RowActions may be a
              // local variable.
              return actionsCell(item, actions, parent);
          } },
    };
}
