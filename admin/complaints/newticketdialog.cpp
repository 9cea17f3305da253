/*
 * Builds the form for filing a support ticket and hands its contents back as strings. The widgets
 * themselves hold the state: fill() writes a ticket into them, and the getters read whatever they
 * contain at the time of the call. The directions come from the caller and the check of the texts
 * from ComplaintsRules, so this class decides neither.
 */
#include "admin/complaints/newticketdialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

NewTicketDialog::NewTicketDialog(QWidget *host, const QList<ComplaintsRules::Direction> &directions)
    : FormDialog(host, u"File Support Ticket"_s, u"Submit Ticket"_s)
{
    modal()->setObjectName(u"newTicketDialog"_s);
    saveButton()->setObjectName(u"submitTicket"_s);
    m_direction = new QComboBox(body());
    m_direction->setObjectName(u"ticketDirection"_s);
    // The label is what the user sees, and the value travels as item data. direction() and fill()
    // work only with the value, so a label can be reworded without changing what they return or
    // look up.
    for (const ComplaintsRules::Direction &direction : directions)
        m_direction->addItem(direction.label, direction.value);
    m_subject = new QLineEdit(body());
    m_subject->setObjectName(u"ticketSubject"_s);
    m_subject->setPlaceholderText(u"e.g. Science Laboratory Reagents Shortage"_s);
    m_message = new QPlainTextEdit(body());
    m_message->setObjectName(u"ticketMessage"_s);
    m_message->setPlaceholderText(u"Describe your issue or request in detail..."_s);
    // Tab moves on to the next field instead of putting a tab character in the text.
    m_message->setTabChangesFocus(true);
    m_message->setMinimumHeight(120);
    fields()->addWidget(FormFields::label(u"Channel / Direction *"_s, body()));
    fields()->addWidget(m_direction);
    fields()->addWidget(FormFields::label(u"Subject / Query Title *"_s, body()));
    fields()->addWidget(m_subject);
    fields()->addWidget(FormFields::label(u"Detailed Explanation *"_s, body()));
    fields()->addWidget(m_message);
}

void NewTicketDialog::fill(const QString &direction, const QString &subject, const QString &message)
{
    // findData gives -1 when the direction is not among those offered; the present choice then
    // stays, where setting -1 would leave the list with nothing selected.
    if (const int index = m_direction->findData(direction); index >= 0)
        m_direction->setCurrentIndex(index);
    m_subject->setText(subject);
    m_message->setPlainText(message);
}

QString NewTicketDialog::direction() const
{
    // With no directions offered there is no current item, and this gives an empty string.
    return m_direction->currentData().toString();
}

QString NewTicketDialog::subject() const
{
    return m_subject->text().trimmed();
}

QString NewTicketDialog::message() const
{
    return m_message->toPlainText().trimmed();
}

QString NewTicketDialog::problem()
{
    return ComplaintsRules::ticketProblem(m_subject->text(), m_message->toPlainText());
}

void NewTicketDialog::clearFields()
{
    m_subject->clear();
    m_message->clear();
}
