/*
 * Reduces the form dialog to one question: ask() stores the record and the text before opening,
 * and the inherited closing path drops both through clearFields().
 */
#include "kit/confirmdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(QWidget *host, const QString &title, const QString &actionText)
    : FormDialog(host, title, actionText)
{
    m_question = new QLabel(body());
    m_question->setObjectName(QStringLiteral("confirmQuestion"));
    // The question names a record other people wrote: never read as markup.
    m_question->setTextFormat(Qt::PlainText);
    m_question->setWordWrap(true);
    fields()->addWidget(m_question);
    saveButton()->setProperty("variant", QStringLiteral("danger"));
    // The base class made this a primary button. Changing the property does not restyle it by
    // itself, so the style is taken off and applied again.
    saveButton()->style()->unpolish(saveButton());
    saveButton()->style()->polish(saveButton());
}

void ConfirmDialog::ask(const QString &question, const QJsonObject &record)
{
    m_record = record;
    m_question->setText(question);
    open();
}

QString ConfirmDialog::question() const
{
    return m_question->text();
}

void ConfirmDialog::clearFields()
{
    m_record = {};
    m_question->clear();
}
