#pragma once

#include "academic/classes/classesrules.h"
#include "kit/formdialog.h"

#include <QJsonArray>

class QComboBox;
class QLabel;
class QLineEdit;

// "Generate Bulk Class Streams": one class level, its arm names separated by commas and the
// section, with a live count of the distinct arms. Level and section stay for the next use.
class BulkArmsDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit BulkArmsDialog(QWidget *host);

    void setSections(const QJsonArray &sections);
    void fill(const QString &sectionId, const QString &code, const QStringList &arms);

    ClassesRules::Section section() const;
    QString code() const;
    // The distinct arm names, as they will be sent.
    QStringList arms() const;
    QString countText() const;

private:
    QString problem() override;
    void clearFields() override;

    QLineEdit *m_code;
    QLineEdit *m_arms;
    QLabel *m_count;
    QComboBox *m_section;
};
