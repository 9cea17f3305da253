#pragma once

#include "kit/formdialog.h"

class QLineEdit;

// "Add School Section": the section's name.
class CreateSectionDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit CreateSectionDialog(QWidget *host);

    // The name of a section sent before, for correcting it.
    void fill(const QString &name);

    // What the form holds once it passed its check.
    QString name() const;

private:
    QString problem() override;
    void clearFields() override;

    QLineEdit *m_name;
};
