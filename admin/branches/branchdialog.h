#pragma once

#include "admin/branches/branchrules.h"
#include "kit/formdialog.h"

class QLabel;
class QLineEdit;

// "Add Campus Branch" and "Edit Campus Branch": the campus's name, code, place and contacts.
// Editing shows the code but never changes it, and carries the description along unseen.
class BranchDialog final : public FormDialog
{
    Q_OBJECT

public:
    enum class Mode { Add, Edit };
    BranchDialog(QWidget *host, Mode mode);

    // For editing a campus, or correcting a write sent before.
    void fill(const BranchRules::Fields &fields);
    BranchRules::Fields values() const;

private:
    QString problem() override;
    void clearFields() override;
    QLineEdit *addField(const QString &label, const QString &name, const QString &placeholder);

    Mode m_mode;
    QLabel *m_codeLine = nullptr;
    QLineEdit *m_name;
    QLineEdit *m_code;
    QLineEdit *m_state;
    QLineEdit *m_address;
    QLineEdit *m_city;
    QLineEdit *m_lga;
    QLineEdit *m_phone;
    QLineEdit *m_email;
    QString m_description;
};
