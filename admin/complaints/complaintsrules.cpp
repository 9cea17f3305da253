/*
 * Holds the rules of the complaints desk as plain functions: how a ticket reads on screen, who may
 * file or resolve, what a form must contain, and which requests are sent. Tickets stay as JSON,
 * and missing fields fall back to a default text or an empty value. isAdministrator settles both
 * the directions offered and the right to resolve. The write functions and writeKinds describe the
 * same requests, so their methods and paths must be changed together.
 */
#include "admin/complaints/complaintsrules.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace ComplaintsRules {

namespace {

// The entries must be lower-case, because isAdministrator lowers only the role it is asked about.
// The list is built once and then shared.
const QStringList &administrators()
{
    static const QStringList roles { u"director"_s, u"principal"_s, u"head-master"_s, u"head-mistress"_s,
                                     u"admin-officer"_s };
    return roles;
}

QString text(const QJsonObject &values, const QString &field)
{
    // A missing field or one that is not a string gives an empty text.
    return values.value(field).toString().trimmed();
}

} // namespace

ListRequest ticketsList()
{
    return { u"/complain/school"_s, {}, u"data"_s, u"Failed to load complaints."_s };
}

QString senderName(const QJsonObject &ticket)
{
    // The name is read from an embedded sender object. If senderId is just an id string, the
    // object is empty and the result is "Staff Member". With only one of the two names present,
    // that one stands alone without a stray space.
    const QJsonObject sender = ticket.value("senderId"_L1).toObject();
    QStringList names;
    for (const auto field : { "firstName"_L1, "surname"_L1 }) {
        if (const QString name = sender.value(field).toString().trimmed(); !name.isEmpty())
            names.append(name);
    }
    return names.isEmpty() ? u"Staff Member"_s : names.join(u' ');
}

QString senderType(const QJsonObject &ticket)
{
    return ticket.value("senderId"_L1).toObject().value("staffType"_L1).toString().trimmed();
}

QString threadFrom(const QJsonObject &ticket)
{
    const QString type = senderType(ticket);
    // The two-argument form fills both places in one pass, so a percent sign in a name is not
    // taken for a placeholder. A ticket without sender details reads "From Staff Member (Staff)".
    return u"From %1 (%2)"_s.arg(senderName(ticket), type.isEmpty() ? u"Staff"_s : type);
}

QString category(const QJsonObject &ticket)
{
    // Anything that is not addressed to the platform counts as internal, including a ticket with
    // no type.
    return ticket.value("complainType"_L1).toString() == toPlatform ? u"Platform Support"_s
                                                                    : u"Internal School"_s;
}

bool isAdministrator(const QString &staffType)
{
    return administrators().contains(staffType.toLower());
}

QList<Direction> directionsFor(const QString &staffType)
{
    QList<Direction> directions;
    // "Principal" gets both directions, the platform first, while "teacher" gets only the one to
    // the school.
    if (isAdministrator(staffType))
        directions.append({ toPlatform, u"School to Quillory Platform Support"_s });
    directions.append({ toSchool, u"Staff Member to School Administration"_s });
    return directions;
}

bool isResolved(const QJsonObject &ticket)
{
    return ticket.value("status"_L1).toString() == "resolved"_L1;
}

int pendingCount(const QJsonArray &tickets)
{
    // Counts the exact word "pending" rather than everything unresolved, so a ticket with some
    // third status is not in the number.
    return int(std::count_if(tickets.begin(), tickets.end(), [](const QJsonValue &ticket) {
        return ticket.toObject().value("status"_L1).toString() == "pending"_L1;
    }));
}

QString openTicketsText(int pending)
{
    return u"%1 Open Tickets"_s.arg(pending);
}

bool matches(const QJsonObject &ticket, const QString &search, const QString &status)
{
    // The status must fit before the search is looked at, so both conditions apply together.
    if (status != "all"_L1 && ticket.value("status"_L1).toString() != status)
        return false;
    const QString wanted = search.trimmed();
    // A blank search lets every remaining ticket through. Otherwise subject or sender name must
    // contain it, in either case; because senderName supplies the fallback, "staff" also finds
    // tickets without a name.
    return wanted.isEmpty() || ticket.value("subject"_L1).toString().contains(wanted, Qt::CaseInsensitive)
        || senderName(ticket).contains(wanted, Qt::CaseInsensitive);
}

bool mayResolve(const QJsonObject &ticket, const QString &staffType)
{
    // All three must hold: a ticket sent to the platform cannot be resolved here even by an
    // administrator.
    return !isResolved(ticket) && ticket.value("complainType"_L1).toString() == toSchool
        && isAdministrator(staffType);
}

QString localDate(const QJsonValue &instant)
{
    QDateTime when = QDateTime::fromString(instant.toString(), Qt::ISODateWithMs);
    if (!when.isValid())
        return u"—"_s;
    // Text without a zone is parsed as local time. Relabelling it as UTC keeps the clock reading
    // and changes only what it means, so "2026-01-05T23:30:00.000" becomes "06 Jan 2026" on a
    // computer one hour ahead of UTC.
    if (when.timeSpec() == Qt::LocalTime)
        when.setTimeSpec(Qt::UTC);
    // The C locale keeps the month names English whatever language the computer uses.
    return QLocale::c().toString(when.toLocalTime().date(), u"dd MMM yyyy"_s);
}

QString firstLine(const QString &message)
{
    // Takes the text before the first line break, so a message that begins with a break gives an
    // empty result.
    return message.section(u'\n', 0, 0).trimmed();
}

QString threadButtonText(const QJsonObject &ticket)
{
    // A ticket without a replies array shows "Thread (0)".
    return u"Thread (%1)"_s.arg(ticket.value("replies"_L1).toArray().size());
}

QString replySender(const QJsonObject &reply)
{
    const QString kind = reply.value("senderModel"_L1).toString().trimmed();
    // Only the first letter changes, so "staff" becomes "Staff"; a reply without a sender kind is
    // also called "Staff".
    return kind.isEmpty() ? u"Staff"_s : kind.left(1).toUpper() + kind.mid(1);
}

QJsonObject withReply(const QJsonObject &ticket, const QString &message, const QDateTime &now)
{
    // Works on copies, so the caller's ticket keeps its old replies. The added reply has no
    // senderModel, and replySender therefore names it "Staff".
    QJsonObject changed = ticket;
    QJsonArray replies = ticket.value("replies"_L1).toArray();
    replies.append(QJsonObject { { u"message"_s, message },
                                 { u"createdAt"_s, now.toUTC().toString(Qt::ISODateWithMs) } });
    changed.insert(u"replies"_s, replies);
    return changed;
}

std::optional<QJsonObject> updatedTicket(const QJsonValue &body)
{
    const QJsonObject reply = body.toObject();
    // The ticket may sit under data.complaint or directly under complaint, tried in that order. It
    // must carry an _id, since the page finds the row to replace by that id.
    for (const QJsonValue &candidate :
         { reply.value("data"_L1).toObject().value("complaint"_L1), reply.value("complaint"_L1) }) {
        if (candidate.isObject() && candidate.toObject().contains("_id"_L1))
            return candidate.toObject();
    }
    return std::nullopt;
}

QString ticketProblem(const QString &subject, const QString &message)
{
    // The subject is checked first, so a wholly empty form asks for the subject alone.
    if (subject.trimmed().isEmpty())
        return u"Enter the subject of the ticket."_s;
    if (message.trimmed().isEmpty())
        return u"Describe the issue or request."_s;
    return {};
}

QString replyProblem(const QString &message)
{
    return message.trimmed().isEmpty() ? u"Type the reply."_s : QString();
}

WriteDescriptor fileTicketWrite(const QString &direction, const QString &subject, const QString &message)
{
    // The direction serves twice, as complainType in the body and as the end of the path, so its
    // values must match the two fixed paths in writeKinds.
    const QJsonObject body { { u"subject"_s, subject.trimmed() },
                             { u"message"_s, message.trimmed() },
                             { u"complainType"_s, direction } };
    return { u"general"_s, u"CREATE"_s, "POST", u"/complain/"_s + direction, body, std::nullopt, {} };
}

WriteDescriptor resolveWrite(const QString &ticketId, const QString &subject)
{
    // The request has no body; the subject is carried separately because the describer in
    // writeKinds names the ticket by it.
    return { u"general"_s,
             u"UPDATE"_s,
             "PATCH",
             u"/complain/school/"_s + ticketId + u"/resolve"_s,
             QJsonValue::Undefined,
             ticketId,
             QJsonObject { { u"subject"_s, subject } } };
}

WriteDescriptor replyWrite(const QString &ticketId, const QString &subject, const QString &message)
{
    // Only the trimmed message is in the body. The subject again travels apart from it, for the
    // "Reply to ticket" text.
    return { u"general"_s,
             u"CREATE"_s,
             "POST",
             u"/complain/school/"_s + ticketId + u"/reply"_s,
             QJsonObject { { u"message"_s, message.trimmed() } },
             ticketId,
             QJsonObject { { u"subject"_s, subject } } };
}

QList<WriteKind> writeKinds()
{
    const QHash<QString, QString> ticketLabels { { u"subject"_s, u"Subject / Query Title"_s },
                                                 { u"message"_s, u"Detailed Explanation"_s } };
    // Both directions share this description, since they differ only in id and path.
    const auto describeTicket
        = [](const QJsonObject &v) -> QString { return u"Ticket: "_s + text(v, u"subject"_s); };
    // The * stands for the ticket id that resolveWrite and replyWrite put into the path. A reply
    // counts as a change to an existing ticket here, although its request is a POST.
    return {
        { u"complaint.toPlatform"_s, "POST", u"/complain/school-to-admin"_s, listName, WaitingAction::Create,
          describeTicket, nullptr, ticketLabels },
        { u"complaint.toSchool"_s, "POST", u"/complain/staff-to-school"_s, listName, WaitingAction::Create,
          describeTicket, nullptr, ticketLabels },
        { u"complaint.resolve"_s, "PATCH", u"/complain/school/*/resolve"_s, listName, WaitingAction::Change,
          [](const QJsonObject &v) -> QString { return u"Resolve ticket "_s + text(v, u"subject"_s); } },
        { u"complaint.reply"_s,
          "POST",
          u"/complain/school/*/reply"_s,
          listName,
          WaitingAction::Change,
          [](const QJsonObject &v) -> QString { return u"Reply to ticket "_s + text(v, u"subject"_s); },
          nullptr,
          { { u"message"_s, u"Your Resolution / Reply"_s } } },
    };
}

} // namespace ComplaintsRules
