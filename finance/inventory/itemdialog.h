#pragma once

#include "finance/inventory/inventoryrules.h"
#include "kit/formdialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

// "Add inventory item" or "Edit item": the register's fields, and for an item that has
// moved, its recent stock movements.
class ItemDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit ItemDialog(QWidget *host);

    void openForNew();
    void openFor(const QJsonObject &item);
    // Fills the form without opening it: itemId empty for a new item. For correcting a write sent before.
    void fill(const QString &itemId, const InventoryRules::ItemForm &form);
    // The item being edited; empty for a new one.
    const QString &itemId() const { return m_itemId; }
    InventoryRules::ItemForm values() const;

private:
    QString problem() override;
    void clearFields() override;
    QLineEdit *numberField(const QString &objectName);

    QString m_itemId;
    QLineEdit *m_name;
    QComboBox *m_category;
    QLabel *m_quantityLabel;
    QLineEdit *m_quantity;
    QLineEdit *m_threshold;
    QLineEdit *m_unit;
    QLineEdit *m_cost;
    QLineEdit *m_location;
    QLineEdit *m_supplier;
    QLabel *m_movementsTitle;
    QLabel *m_movements;
};
