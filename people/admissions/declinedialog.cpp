/*
 * Asks for the reason an application is turned down and holds back the confirm button until there
 * is one. Each edit runs onReasonEdited, which sets the button from the trimmed text, and problem
 * applies the same test again. openFor ties the draft to one applicant.
 */
#include "people/admissions/declinedialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QLabel>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DeclineDialog::DeclineDialog(QWidget *host)
    : FormDialog(host, u"Decline Application"_s, u"Confirm Rejection"_s)
{
    modal()->setObjectName(u"declineDialog"_s);
    saveButton()->setObjectName(u"confirmRejection"_s);
    m_reason = new QPlainTextEdit(body());
    m_reason->setObjectName(u"declineReason"_s);
    m_reason->setPlaceholderText(u"Explain why this application is being declined..."_s);
    m_reason->setTabChangesFocus(true);
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 3 + 18);
    fields()->addWidget(FormFields::label(u"Reason for rejection *"_s, body()));
    fields()->addWidget(m_reason);
    connect(m_reason, &QPlainTextEdit::textChanged, this, &DeclineDialog::onReasonEdited);
    // textChanged has not fired yet, so this call gives the button its first state: disabled, as
    // the editor is empty.
    onReasonEdited();
}

void DeclineDialog::openFor(const QJsonObject &applicant)
{
    // Reopening the same applicant keeps a half-written reason; another _id drops it. The
    // comparison has to come before m_applicant is replaced.
    if (applicant.value("_id"_L1) != m_applicant.value("_id"_L1))
        m_reason->clear();
    m_applicant = applicant;
    open();
}

QString DeclineDialog::reason() const
{
    return m_reason->toPlainText().trimmed();
}

void DeclineDialog::onReasonEdited()
{
    saveButton()->setEnabled(!reason().isEmpty());
}

QString DeclineDialog::problem()
{
    return reason().isEmpty() ? u"Give the reason for declining."_s : QString();
}

void DeclineDialog::clearFields()
{
    m_reason->clear();
}
