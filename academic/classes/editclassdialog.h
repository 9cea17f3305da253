#pragma once

#include "academic/classes/classesrules.h"
#include "kit/formdialog.h"

#include <QJsonArray>
#include <QJsonObject>

class QComboBox;
class QLineEdit;

// "Edit Class Arm": code, arm and section of one class arm.
class EditClassDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit EditClassDialog(QWidget *host);

    // Presets the form with the class; its section is chosen when it is among the sections.
    void edit(const QJsonObject &schoolClass, const QJsonArray &sections);
    // The sections to choose from; the one chosen stays chosen.
    void setSections(const QJsonArray &sections);
    // The values of an edit sent before, for correcting it.
    void fill(const QString &classId, const QString &label, const QString &sectionId, const QString &code,
              const QString &subclass, const QJsonArray &sections);

    QString classId() const { return m_classId; }
    // The class as it was named before the edit, for the write's words.
    QString label() const { return m_label; }
    ClassesRules::Section section() const;
    QString code() const;
    QString subclass() const;

private:
    QString problem() override;
    void clearFields() override;

    QLineEdit *m_code;
    QLineEdit *m_subclass;
    QComboBox *m_section;
    QString m_classId;
    QString m_label;
};
