/*
 * Shows one ticket with its replies and takes a new reply to it. The constructor builds the fixed
 * parts once, while showTicket() refills them and rebuilds the reply boxes from the ticket's JSON,
 * so it can be called again whenever the ticket changes. Sending and resolving are not done here:
 * callers read reply() and ticket(), and listen for resolveClicked(). The object names given to
 * the reply labels matter, because repliesShown() finds the texts through them.
 */
#include "admin/complaints/threaddialog.h"

#include "admin/complaints/complaintsrules.h"
#include "kit/buttons.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/plainlabel.h"

#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Ticket texts wrap and can be copied.
QLabel *threadLabel(const QString &name, QWidget *parent)
{
    QLabel *label = PlainLabel::make({}, name, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ThreadDialog::ThreadDialog(QWidget *host)
    : FormDialog(host, {}, u"Submit Reply"_s, true)
{
    modal()->setObjectName(u"threadDialog"_s);
    saveButton()->setObjectName(u"submitReply"_s);
    // The cancel button is looked up by its object name; if none is found, only the new wording is
    // missing.
    if (auto *close = modal()->findChild<QPushButton *>(u"cancelForm"_s))
        close->setText(u"Close"_s);
    m_resolve = Buttons::secondary(u"Mark Resolved"_s);
    m_resolve->setObjectName(u"markResolved"_s);
    modal()->addFooterWidget(m_resolve);
    // The click is passed on as a signal; nothing in the dialog changes until showTicket() is
    // called again.
    connect(m_resolve, &QPushButton::clicked, this, &ThreadDialog::resolveClicked);

    m_from = threadLabel(u"threadFrom"_s, body());
    fields()->addWidget(m_from);
    auto *original = new QFrame(body());
    original->setObjectName(u"originalDescription"_s);
    auto *originalLayout = new QVBoxLayout(original);
    auto *originalTitle = threadLabel(u"boxTitle"_s, original);
    originalTitle->setText(u"Original Description:"_s);
    originalLayout->addWidget(originalTitle);
    m_date = threadLabel(u"mutedText"_s, original);
    originalLayout->addWidget(m_date);
    m_description = threadLabel(u"ticketDescription"_s, original);
    originalLayout->addWidget(m_description);
    fields()->addWidget(original);

    auto *heading = threadLabel(u"boxTitle"_s, body());
    heading->setText(u"Investigation Thread & Replies"_s);
    fields()->addWidget(heading);
    // The replies have a layout of their own, so showTicket() can empty and refill it while the
    // heading above and the reply box below keep their places.
    m_replies = new QVBoxLayout;
    m_replies->setSpacing(6);
    fields()->addLayout(m_replies);

    m_reply = new QPlainTextEdit(body());
    m_reply->setObjectName(u"replyText"_s);
    m_reply->setPlaceholderText(u"Type investigation note or resolution update..."_s);
    m_reply->setTabChangesFocus(true);
    m_reply->setFixedHeight(90);
    fields()->addWidget(FormFields::label(u"Your Resolution / Reply *"_s, body()));
    fields()->addWidget(m_reply);
}

void ThreadDialog::showTicket(const QJsonObject &ticket, bool mayResolve)
{
    // The whole ticket is kept, not just the texts shown, so ticket() can tell a caller which one
    // a reply or a resolve belongs to.
    m_ticket = ticket;
    modal()->setTitle(ticket.value("subject"_L1).toString());
    m_from->setText(ComplaintsRules::threadFrom(ticket));
    m_date->setText(ComplaintsRules::localDate(ticket.value("createdAt"_L1)));
    m_description->setText(ticket.value("message"_L1).toString());
    // takeAt hands over the layout item, and deleting that does not delete the widget it holds, so
    // both are deleted. Deleting at once, rather than later, also means repliesShown() cannot find
    // boxes of the previous ticket. The loop ends when takeAt returns null for the empty layout.
    while (QLayoutItem *item = m_replies->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A missing "replies", or one that is not an array, becomes an empty array and leads to the
    // placeholder text.
    const QJsonArray replies = ticket.value("replies"_L1).toArray();
    if (replies.isEmpty()) {
        QLabel *none = threadLabel(u"mutedText"_s, body());
        none->setText(u"No administrative replies posted yet."_s);
        m_replies->addWidget(none);
    }
    for (const QJsonValue &value : replies) {
        const QJsonObject reply = value.toObject();
        auto *box = new QFrame(body());
        box->setObjectName(u"threadReply"_s);
        auto *layout = new QVBoxLayout(box);
        QLabel *who = threadLabel(u"replySender"_s, box);
        // repliesShown() splits this text at the same " • ", so the separator has to change in
        // both places together.
        who->setText(ComplaintsRules::replySender(reply) + u" • "_s
                     + ComplaintsRules::localDate(reply.value("createdAt"_L1)));
        layout->addWidget(who);
        QLabel *message = threadLabel(u"replyMessage"_s, box);
        message->setText(reply.value("message"_L1).toString());
        layout->addWidget(message);
        m_replies->addWidget(box);
    }
    // The reply box is not touched by this method, so text being typed survives when the ticket is
    // shown again.
    m_resolve->setVisible(mayResolve);
}

QString ThreadDialog::reply() const
{
    return m_reply->toPlainText().trimmed();
}

QStringList ThreadDialog::repliesShown() const
{
    QStringList shown;
    // The search goes by object name, which leaves out the placeholder label and the frame of the
    // original description. A box headed "Teacher • 15 Mar 2026" with the message "Checked" gives
    // "Teacher: Checked".
    for (const QFrame *box : body()->findChildren<QFrame *>(u"threadReply"_s)) {
        shown.append(box->findChild<QLabel *>(u"replySender"_s)->text().section(u" • "_s, 0, 0) + u": "_s
                     + box->findChild<QLabel *>(u"replyMessage"_s)->text());
    }
    return shown;
}

QString ThreadDialog::fromText() const
{
    return m_from->text();
}

QString ThreadDialog::problem()
{
    return ComplaintsRules::replyProblem(m_reply->toPlainText());
}

void ThreadDialog::clearFields()
{
    // Only the typed reply goes; the ticket and its thread stay on show.
    m_reply->clear();
}
