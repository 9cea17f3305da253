/*
 * Defines the columns of the tickets table, each turning a ticket's JSON into either text or a
 * small widget. The text and the resolved state come from ComplaintsRules, so the cells decide
 * only how they look. The action button hands its ticket to the callback the caller supplied.
 */
#include "admin/complaints/complaintcells.h"

#include "admin/complaints/complaintsrules.h"
#include "kit/buttons.h"
#include "kit/statuspill.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

QList<RecordColumn> ComplaintCells::columns(const OpenThread &openThread)
{
    using namespace ComplaintsRules;
    return {
        { u"Subject & Description"_s,
          [](const QJsonObject &ticket) -> QString {
              // Only the first line of the message is used, so a long ticket stays on one row.
              return ticket.value("subject"_L1).toString() + u" — "_s
                  + firstLine(ticket.value("message"_L1).toString());
          },
          {},
          true },
        { u"Sender"_s,
          [](const QJsonObject &ticket) -> QString {
              const QString type = senderType(ticket);
              // The separator appears only with a type: a nameless sender of type "teacher" reads
              // "Staff Member · teacher".
              return type.isEmpty() ? senderName(ticket) : senderName(ticket) + u" · "_s + type;
          } },
        { u"Category"_s, [](const QJsonObject &ticket) { return category(ticket); } },
        { u"Date"_s, [](const QJsonObject &ticket) { return localDate(ticket.value("createdAt"_L1)); } },
        { u"Status"_s,
          {},
          [](const QJsonObject &ticket, QWidget *parent) {
              // Any status other than "resolved" gets the warning look, while the pill still shows
              // the stored word.
              const bool resolved = isResolved(ticket);
              return StatusPill::cell((resolved ? u"✓ "_s : u"◷ "_s) + ticket.value("status"_L1).toString(),
                                      resolved ? StatusPill::Tone::Positive : StatusPill::Tone::Warning,
                                      parent);
          } },
        { u"Action"_s,
          {},
          [openThread](const QJsonObject &ticket, QWidget *parent) {
              QPushButton *button = Buttons::secondary(threadButtonText(ticket));
              button->setObjectName(u"openThread"_s);
              // The callback and ticket are captured by copy because the click comes long after
              // this function has returned.
              QObject::connect(button, &QPushButton::clicked, button,
                               [openThread, ticket] { openThread(ticket); });
              return StatusPill::holding(button, parent);
          } },
    };
}
