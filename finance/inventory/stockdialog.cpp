/*
 * Runs one form for two jobs, adding stock to an item and issuing stock from it. The Kind handed
 * to fill decides the title, the label of the note, whether a recipient is asked for and which
 * rule checks the input. The dialog keeps the item it was filled with, since an issue is checked
 * against it, and gives the entered text back unchanged through its accessors.
 */
#include "finance/inventory/stockdialog.h"

#include "finance/inventory/inventoryrules.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StockDialog::StockDialog(QWidget *host)
    : FormDialog(host, u"Restock"_s, u"Save"_s)
{
    modal()->setObjectName(u"stockDialog"_s);
    saveButton()->setObjectName(u"saveStock"_s);
    m_inStock = new QLabel(body());
    m_inStock->setObjectName(u"inStock"_s);
    m_inStock->setTextFormat(Qt::PlainText);
    fields()->addWidget(m_inStock);
    m_quantity = new QLineEdit(body());
    m_quantity->setObjectName(u"stockQuantity"_s);
    fields()->addWidget(FormFields::label(u"Quantity *"_s, body()));
    fields()->addWidget(m_quantity);
    // The label is a member so that fill can hide it with its field for a restock.
    m_issuedToLabel = FormFields::label(u"Issued to *"_s, body());
    m_issuedTo = new QLineEdit(body());
    m_issuedTo->setObjectName(u"stockIssuedTo"_s);
    m_issuedTo->setPlaceholderText(u"e.g. JSS 1 A, Mrs Zabeli"_s);
    fields()->addWidget(m_issuedToLabel);
    fields()->addWidget(m_issuedTo);
    m_noteLabel = FormFields::label(u"Note"_s, body());
    m_note = new QLineEdit(body());
    m_note->setObjectName(u"stockNote"_s);
    fields()->addWidget(m_noteLabel);
    fields()->addWidget(m_note);
}

// Clearing comes before fill, because clearFields also drops the stored item that fill sets.
void StockDialog::openFor(Kind kind, const QJsonObject &item)
{
    clearFields();
    fill(kind, item, {}, {}, {});
    open();
}

// Sets everything that depends on the kind each time, so the same dialog can switch from an issue
// to a restock and back without leftovers.
void StockDialog::fill(Kind kind, const QJsonObject &item, const QString &quantity, const QString &issuedTo,
                       const QString &note)
{
    m_kind = kind;
    // problem() needs this item later, when an issue is checked, so it has to be the one whose
    // stock is shown above the field.
    m_item = item;
    const QString name = item.value("itemName"_L1).toString();
    modal()->setTitle((kind == Kind::Restock ? u"Restock "_s : u"Issue "_s) + name);
    m_inStock->setText(u"In stock: "_s + InventoryRules::stockText(item));
    m_issuedToLabel->setVisible(kind == Kind::Issue);
    // Hidden, the field still holds whatever text it was given, but a restock's check does not
    // read it.
    m_issuedTo->setVisible(kind == Kind::Issue);
    m_noteLabel->setText(kind == Kind::Restock ? u"Invoice / notes"_s : u"Note"_s);
    m_quantity->setText(quantity);
    m_issuedTo->setText(issuedTo);
    m_note->setText(note);
}

QString StockDialog::quantity() const
{
    return m_quantity->text();
}

QString StockDialog::issuedTo() const
{
    return m_issuedTo->text();
}

QString StockDialog::note() const
{
    return m_note->text();
}

// A restock is judged by its quantity alone; an issue also by the item and the recipient.
QString StockDialog::problem()
{
    return m_kind == Kind::Restock ? InventoryRules::restockProblem(quantity())
                                   : InventoryRules::issueProblem(quantity(), m_item, issuedTo());
}

// m_kind stays as it was, so a caller has to go through fill before the form fits another kind.
void StockDialog::clearFields()
{
    m_item = {};
    m_quantity->setText(u"1"_s);
    m_issuedTo->clear();
    m_note->clear();
}
