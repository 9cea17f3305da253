/*
 * Stacks a label row, the given line edit and a hidden message line. showProblem() fills the
 * message and marks the edit as invalid; typing in the edit, or clearProblem(), undoes both.
 */
#include "core/views/formfield.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

FormField::FormField(const QString &label, QLineEdit *edit, QWidget *parent)
    : QWidget(parent)
    , m_edit(edit)
    , m_labelRow(new QHBoxLayout)
    , m_problem(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *labelText = new QLabel(label, this);
    labelText->setObjectName(QStringLiteral("fieldLabel"));
    labelText->setBuddy(edit);
    m_labelRow->addWidget(labelText);
    m_labelRow->addStretch();
    layout->addLayout(m_labelRow);
    edit->setParent(this);
    edit->setMinimumHeight(40);
    layout->addWidget(edit);
    m_problem->setObjectName(QStringLiteral("fieldProblem"));
    m_problem->setWordWrap(true);
    m_problem->setVisible(false);
    layout->addWidget(m_problem);
    // textEdited reports the user's typing but not setText(), so filling the field from code
    // leaves the message in place.
    connect(edit, &QLineEdit::textEdited, this, &FormField::clearProblem);
}

void FormField::addLabelAction(QWidget *action)
{
    m_labelRow->addWidget(action);
}

void FormField::showProblem(const QString &message)
{
    m_problem->setText(message);
    m_problem->setVisible(true);
    m_edit->setProperty("invalid", true);
    // A changed dynamic property does not restyle a widget by itself; unpolish and polish make the
    // style sheet rules match again.
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
}

void FormField::clearProblem()
{
    // isHidden() looks at the label's own flag, so a message is also cleared while the whole form
    // is off screen.
    if (m_problem->isHidden())
        return;
    m_problem->clear();
    m_problem->setVisible(false);
    m_edit->setProperty("invalid", false);
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
}

QString FormField::problem() const
{
    return m_problem->text();
}
