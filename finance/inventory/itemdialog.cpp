/*
 * Builds the form that adds a stock item or edits a stored one, and converts between its widgets
 * and InventoryRules::ItemForm. Both ways of opening it start with clearFields, which puts back
 * the defaults of a new item; for a stored item, fill then loads its values and the recent
 * movements are listed below. m_itemId carries the mode: while it is empty the form is for a new
 * item, and the title, the quantity field and the check all follow from that. The widgets hold
 * plain text throughout, and the rules judge it.
 */
#include "finance/inventory/itemdialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ItemDialog::ItemDialog(QWidget *host)
    : FormDialog(host, u"Add inventory item"_s, u"Save"_s, true)
{
    modal()->setObjectName(u"itemDialog"_s);
    saveButton()->setObjectName(u"saveItem"_s);
    m_name = new QLineEdit(body());
    m_name->setObjectName(u"itemName"_s);
    m_name->setPlaceholderText(u"e.g. Basic Science textbook"_s);
    m_name->setMaxLength(120);
    fields()->addWidget(FormFields::label(u"Item name *"_s, body()));
    fields()->addWidget(m_name);

    m_category = new QComboBox(body());
    m_category->setObjectName(u"itemCategory"_s);
    m_category->addItems(InventoryRules::categories());
    m_quantity = numberField(u"itemQuantity"_s);
    m_threshold = numberField(u"itemThreshold"_s);
    m_unit = new QLineEdit(body());
    m_unit->setObjectName(u"itemUnit"_s);
    m_unit->setPlaceholderText(u"pcs, copies, sets"_s);
    m_cost = numberField(u"itemCost"_s);
    m_location = new QLineEdit(body());
    m_location->setObjectName(u"itemLocation"_s);
    m_supplier = new QLineEdit(body());
    m_supplier->setObjectName(u"itemSupplier"_s);
    // Kept as a member, unlike the other grid labels, because fill hides it together with the
    // quantity field.
    m_quantityLabel = FormFields::label(u"Quantity now *"_s, body());

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->addWidget(FormFields::label(u"Category"_s, body()), 0, 0);
    grid->addWidget(m_category, 1, 0);
    grid->addWidget(m_quantityLabel, 0, 1);
    grid->addWidget(m_quantity, 1, 1);
    grid->addWidget(FormFields::label(u"Low-stock alert at"_s, body()), 2, 0);
    grid->addWidget(m_threshold, 3, 0);
    grid->addWidget(FormFields::label(u"Unit"_s, body()), 2, 1);
    grid->addWidget(m_unit, 3, 1);
    grid->addWidget(FormFields::label(u"Unit cost (₦)"_s, body()), 4, 0);
    grid->addWidget(m_cost, 5, 0);
    grid->addWidget(FormFields::label(u"Storage location"_s, body()), 4, 1);
    grid->addWidget(m_location, 5, 1);
    grid->addWidget(FormFields::label(u"Supplier"_s, body()), 6, 0);
    grid->addWidget(m_supplier, 7, 0, 1, 2);
    fields()->addLayout(grid);

    m_movementsTitle = FormFields::label(u"Recent stock movements"_s, body());
    m_movements = new QLabel(body());
    m_movements->setObjectName(u"itemMovements"_s);
    // Recipients and notes are other people's words.
    m_movements->setTextFormat(Qt::PlainText);
    m_movements->setWordWrap(true);
    fields()->addWidget(m_movementsTitle);
    fields()->addWidget(m_movements);
}

// The range is 0 to 1e12 with at most two decimals, and the validator is a child of the field, so
// the two are destroyed together.
QLineEdit *ItemDialog::numberField(const QString &objectName)
{
    auto *field = new QLineEdit(body());
    field->setObjectName(objectName);
    // Negative numbers cannot be typed; the check names them if they arrive otherwise.
    auto *validator = new QDoubleValidator(0, 1e12, 2, field);
    // Standard notation refuses exponents, so "1e3" cannot be typed for 1000.
    validator->setNotation(QDoubleValidator::StandardNotation);
    field->setValidator(validator);
    return field;
}

// The title is set here because clearFields leaves the one from the last use, which may be "Edit
// item".
void ItemDialog::openForNew()
{
    clearFields();
    modal()->setTitle(u"Add inventory item"_s);
    open();
}

// clearFields has to come first: it empties m_itemId and hides the movements, so running it after
// fill would turn the edit into a new item.
void ItemDialog::openFor(const QJsonObject &item)
{
    clearFields();
    fill(item.value("_id"_L1).toString(), InventoryRules::itemFormOf(item));
    const QStringList lines = InventoryRules::movementLines(item);
    m_movements->setText(lines.join(u'\n'));
    // An item without movements shows neither the title nor an empty block under it.
    m_movementsTitle->setVisible(!lines.isEmpty());
    m_movements->setVisible(!lines.isEmpty());
    open();
}

// Overwrites the id and each form value but leaves the movement lines as they are; only openFor
// and clearFields touch those.
void ItemDialog::fill(const QString &itemId, const InventoryRules::ItemForm &form)
{
    m_itemId = itemId;
    const bool editing = !itemId.isEmpty();
    modal()->setTitle(editing ? u"Edit item"_s : u"Add inventory item"_s);
    m_name->setText(form.name);
    // A category outside the standard list is added as an extra entry. Without it setCurrentText
    // would find no match in this fixed list and leave the previous choice selected, which a save
    // would then send. clearFields removes the extra again.
    if (m_category->findText(form.category) < 0)
        m_category->addItem(form.category);
    m_category->setCurrentText(form.category);
    // The stock of an item changes only by restocking and issuing.
    m_quantityLabel->setVisible(!editing);
    m_quantity->setVisible(!editing);
    // Blank while editing, so values() gives an empty quantity for a stored item; problem() does
    // not ask for one in that case.
    m_quantity->setText(editing ? QString() : form.quantity);
    m_threshold->setText(form.minThreshold);
    m_unit->setText(form.unit);
    m_cost->setText(form.unitCost);
    m_location->setText(form.location);
    m_supplier->setText(form.supplier);
}

// The order must match the fields of ItemForm. All eight are QString, so two swapped entries would
// still compile. Text is returned as typed, neither trimmed nor turned into numbers.
InventoryRules::ItemForm ItemDialog::values() const
{
    return { m_name->text(),     m_category->currentText(),
             m_quantity->text(), m_threshold->text(),
             m_unit->text(),     m_cost->text(),
             m_location->text(), m_supplier->text() };
}

// The quantity is checked only for a new item. Just the name field is marked, and a name of spaces
// alone counts as empty; the mark is set or removed on each call, so it goes away once a name is
// there.
QString ItemDialog::problem()
{
    const QString found = InventoryRules::itemProblem(values(), m_itemId.isEmpty());
    markInvalid(m_name, m_name->text().trimmed().isEmpty());
    return found;
}

void ItemDialog::clearFields()
{
    m_itemId.clear();
    m_name->clear();
    markInvalid(m_name, false);
    // The extras sit behind the standard categories, so cutting from the end leaves those alone:
    // with one extra added by fill, the count is one above categories().size() and the loop runs
    // once.
    while (m_category->count() > InventoryRules::categories().size())
        m_category->removeItem(m_category->count() - 1);
    m_category->setCurrentIndex(0);
    // Editing hides the quantity and its label, so a new item needs them shown again.
    m_quantityLabel->show();
    m_quantity->show();
    m_quantity->setText(u"1"_s);
    m_threshold->setText(u"5"_s);
    m_unit->setText(u"units"_s);
    m_cost->setText(u"0"_s);
    m_location->clear();
    m_supplier->clear();
    m_movements->clear();
    m_movementsTitle->hide();
    m_movements->hide();
}
