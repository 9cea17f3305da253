#pragma once

#include "kit/formdialog.h"

#include <QJsonObject>

class QLabel;
class QLineEdit;

// "Restock …" or "Issue …": how many, and for an issue who received them, with a note.
class StockDialog final : public FormDialog
{
    Q_OBJECT

public:
    enum class Kind { Restock, Issue };

    explicit StockDialog(QWidget *host);

    void openFor(Kind kind, const QJsonObject &item);
    // Fills the form without opening it, for correcting a write sent before.
    void fill(Kind kind, const QJsonObject &item, const QString &quantity, const QString &issuedTo,
              const QString &note);
    Kind kind() const { return m_kind; }
    const QJsonObject &item() const { return m_item; }
    QString quantity() const;
    QString issuedTo() const;
    QString note() const;

private:
    QString problem() override;
    void clearFields() override;

    Kind m_kind = Kind::Restock;
    QJsonObject m_item;
    QLabel *m_inStock;
    QLineEdit *m_quantity;
    QLabel *m_issuedToLabel;
    QLineEdit *m_issuedTo;
    QLabel *m_noteLabel;
    QLineEdit *m_note;
};
