/*
 * Edits the headline and message of an existing notice. The notice is kept beside the two fields,
 * so whoever saves can combine its id with the texts from header() and message(). openFor() starts
 * an edit from a notice, while fill() takes the texts separately, so they may differ from those in
 * the notice. The save button follows the fields as they change.
 */
#include "admin/notices/editnoticedialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EditNoticeDialog::EditNoticeDialog(QWidget *host)
    : FormDialog(host, u"Edit notice"_s, u"Save changes"_s)
{
    modal()->setObjectName(u"editNoticeDialog"_s);
    saveButton()->setObjectName(u"saveNoticeEdit"_s);
    m_header = new QLineEdit(body());
    m_header->setObjectName(u"editHeader"_s);
    // The limit holds for text set by fill() too: a longer headline is cut to 200 characters.
    m_header->setMaxLength(200);
    m_message = new QPlainTextEdit(body());
    m_message->setObjectName(u"editMessage"_s);
    m_message->setTabChangesFocus(true);
    fields()->addWidget(FormFields::label(u"Headline *"_s, body()));
    fields()->addWidget(m_header);
    fields()->addWidget(FormFields::label(u"Message *"_s, body()));
    fields()->addWidget(m_message);
    fields()->addWidget(FormFields::hint(u"Emails already sent are not changed."_s, body()));
    // These signals also fire when code changes the text, so fill() and clearFields() update the
    // button without calling enableSave() themselves.
    connect(m_header, &QLineEdit::textChanged, this, &EditNoticeDialog::enableSave);
    connect(m_message, &QPlainTextEdit::textChanged, this, &EditNoticeDialog::enableSave);
}

void EditNoticeDialog::openFor(const QJsonObject &notice)
{
    clearFields();
    fill(notice, notice.value("header"_L1).toString(), notice.value("message"_L1).toString());
    open();
}

void EditNoticeDialog::fill(const QJsonObject &notice, const QString &header, const QString &message)
{
    m_notice = notice;
    m_header->setText(header);
    m_message->setPlainText(message);
}

QString EditNoticeDialog::header() const
{
    return m_header->text().trimmed();
}

QString EditNoticeDialog::message() const
{
    return m_message->toPlainText().trimmed();
}

void EditNoticeDialog::enableSave()
{
    // During a save the button is left alone, so typing cannot enable it again. Otherwise both
    // trimmed texts must have content: a headline of spaces alone keeps it disabled.
    if (!isSaving())
        saveButton()->setEnabled(!header().isEmpty() && !message().isEmpty());
}

QString EditNoticeDialog::problem()
{
    // Tests the same trimmed texts as enableSave(), so the button and this message agree on what
    // counts as empty.
    return header().isEmpty() || message().isEmpty() ? u"A headline and a message are required."_s
                                                     : QString();
}

void EditNoticeDialog::clearFields()
{
    m_notice = {};
    m_header->clear();
    m_message->clear();
}
