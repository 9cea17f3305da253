#pragma once

#include "kit/formdialog.h"

#include <QJsonArray>

class QComboBox;
class QLineEdit;

// "Add Class Arm": its section, class code and optional arm. The section stays chosen
// for the next arm; code and arm are cleared after a save.
class AddClassDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit AddClassDialog(QWidget *host);

    // The sections to choose from; the first is chosen while none is.
    void setSections(const QJsonArray &sections);
    // The values of an arm sent before, for correcting it.
    void fill(const QString &sectionId, const QString &code, const QString &subclass);

    QString sectionId() const;
    QString code() const;
    QString subclass() const;

private:
    QString problem() override;
    void clearFields() override;

    QComboBox *m_section;
    QLineEdit *m_code;
    QLineEdit *m_subclass;
};
