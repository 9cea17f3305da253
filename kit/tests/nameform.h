#pragma once

#include "kit/formdialog.h"

#include <QLineEdit>
#include <QVBoxLayout>

// A form as a screen writes one: a field and its check, nothing else.
class NameForm final : public FormDialog
{
public:
    explicit NameForm(QWidget *host)
        : FormDialog(host, QStringLiteral("Add Name"), QStringLiteral("Save Name"))
        , m_name(new QLineEdit(body()))
    {
        fields()->addWidget(m_name);
    }

    QLineEdit *field() const { return m_name; }

private:
    QString problem() override
    {
        return m_name->text().trimmed().isEmpty() ? QStringLiteral("Enter the name.") : QString();
    }
    void clearFields() override { m_name->clear(); }

    QLineEdit *m_name;
};
