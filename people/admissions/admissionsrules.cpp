/*
 * Holds the screen's rules as plain functions, without widgets or state of their own: which lists
 * to request, how records read as text, when a cycle form is acceptable, and what each write
 * sends. A typed cycle goes through cycleProblem before openCycleWrite, which assumes that it
 * passed. The paths built for writes must agree with the patterns in writeKinds and with the
 * lookup in waitingDecision, or a queued write is no longer recognised. Absent JSON fields read as
 * empty text or zero, and the display functions turn that into a dash, a fallback or nothing.
 */
#include "people/admissions/admissionsrules.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace AdmissionsRules {

namespace {

// A field that is missing or not a string gives an empty string, so callers test for emptiness and
// not for presence.
QString text(const QJsonObject &record, const char *field)
{
    return record.value(QLatin1String(field)).toString();
}

// Shared by decisionWrite and waitingDecision, so that a queued decision is found by the very path
// it was sent to.
const QString decisionPath = u"/admission/%1/status"_s;

} // namespace

ListRequest cyclesList()
{
    return { u"/application"_s, { { u"limit"_s, 100 } }, u"data"_s, u"Failed to load admission cycles."_s };
}

ListRequest sessionsList()
{
    return { u"/session"_s, { { u"limit"_s, 100 } }, u"sessions"_s, u"Failed to load sessions."_s };
}

ListRequest applicantsList(const QString &cycleId)
{
    ListRequest request { u"/admission"_s,
                          { { u"applicationId"_s, cycleId }, { u"limit"_s, 200 } },
                          u"data"_s,
                          u"Failed to load the applicants of this cycle."_s };
    request.exactOnly = true;
    return request;
}

// Whole amounts drop the decimals and others get two: in an English locale 5000 reads ₦5,000 and
// 1500.5 reads ₦1,500.50. A missing fee counts as 0.
QString feeText(const QJsonValue &fee)
{
    const double amount = fee.toDouble();
    return u"₦"_s + QLocale().toString(amount, 'f', amount == std::floor(amount) ? 0 : 2);
}

// The first ten characters of an ISO timestamp are its date: "2030-01-15T00:00:00Z" gives
// "2030-01-15". No time zone conversion takes place.
QString periodText(const QJsonObject &cycle)
{
    return u"%1 to %2"_s.arg(text(cycle, "startDate").left(10), text(cycle, "endDate").left(10));
}

// The cap appears only when the record has a number for it: 12 applications read "12 / 50" with a
// cap of 50 and plain "12" without one.
QString applicationsText(const QJsonObject &cycle)
{
    const QString count = QLocale().toString(cycle.value("currentApplications"_L1).toInteger());
    const QJsonValue cap = cycle.value("maxApplications"_L1);
    return cap.isDouble() ? u"%1 / %2"_s.arg(count, QLocale().toString(cap.toInteger())) : count;
}

QString sessionText(const QJsonObject &cycle)
{
    const QString label = cycle.value("sessionId"_L1).toObject().value("session"_L1).toString();
    return label.isEmpty() ? u"—"_s : label;
}

QString cycleStatusText(const QString &status)
{
    return status.isEmpty() ? u"—"_s : status.left(1).toUpper() + status.mid(1);
}

StatusPill::Tone cycleStatusTone(const QString &status)
{
    return status == u"open"_s ? StatusPill::Tone::Positive : StatusPill::Tone::Neutral;
}

// An empty result means there is no action, as for a draft. Any status other than draft and open
// gives Reopen, which is also how cycleStatusWrite chooses its path.
QString cycleAction(const QJsonObject &cycle)
{
    const QString status = text(cycle, "status");
    if (status == u"draft"_s)
        return {};
    return status == u"open"_s ? u"Close"_s : u"Reopen"_s;
}

// The stored "approved" is worded as Accepted. A status not in the table is shown as it stands, so
// a new one stays visible, and an empty one becomes a dash.
QString statusText(const QString &status)
{
    static const QHash<QString, QString> labels { { u"submitted"_s, u"Submitted"_s },
                                                  { u"under_review"_s, u"Under Review"_s },
                                                  { u"approved"_s, u"Accepted"_s },
                                                  { u"rejected"_s, u"Rejected"_s },
                                                  { u"waitlisted"_s, u"Waitlisted"_s } };
    return labels.value(status, status.isEmpty() ? u"—"_s : status);
}

// Waitlisted and unknown statuses fall through to the neutral tone.
StatusPill::Tone statusTone(const QString &status)
{
    if (status == u"approved"_s)
        return StatusPill::Tone::Positive;
    if (status == u"rejected"_s)
        return StatusPill::Tone::Negative;
    if (status == u"submitted"_s)
        return StatusPill::Tone::Warning;
    if (status == u"under_review"_s)
        return StatusPill::Tone::Info;
    return StatusPill::Tone::Neutral;
}

QStringList statusFilters()
{
    return { u"all"_s, u"submitted"_s, u"under_review"_s, u"approved"_s, u"rejected"_s, u"waitlisted"_s };
}

// Both conditions must hold: the status equals the filter exactly, unless that is "all", and the
// search occurs somewhere in one of three fields, ignoring case. Searching " OBI " finds "Obinna";
// a search of spaces alone lets everything through.
bool matches(const QJsonObject &applicant, const QString &search, const QString &status)
{
    if (status != u"all"_s && text(applicant, "applicationStatus") != status)
        return false;
    const QString wanted = search.trimmed().toLower();
    if (wanted.isEmpty())
        return true;
    for (const char *field : { "childFullName", "trackingId", "parentFullName" }) {
        if (text(applicant, field).toLower().contains(wanted))
            return true;
    }
    return false;
}

QString dateText(const QJsonValue &value)
{
    const QString date = value.toString().left(10);
    return date.isEmpty() ? u"N/A"_s : date;
}

QString textOr(const QJsonValue &value, const QString &fallback)
{
    const QString shown = value.toString().trimmed();
    return shown.isEmpty() ? fallback : shown;
}

std::optional<double> amountFrom(const QString &typed)
{
    bool ok = false;
    double value = QLocale().toDouble(typed.trimmed(), &ok);
    if (!ok)
        value = typed.trimmed().toDouble(&ok);
    // The parsers can accept words such as "inf" and "nan", which are no amounts and have no JSON
    // number.
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// Returns the first problem found, in the order of the checks, or an empty string when the form
// can be sent. Fee and cap may be left blank; anything typed there has to be valid.
QString cycleProblem(const CycleForm &form)
{
    if (form.title.trimmed().isEmpty())
        return u"Enter the cycle's title."_s;
    if (form.description.trimmed().isEmpty())
        return u"Enter the description applicants will read."_s;
    if (form.sessionId.isEmpty())
        return u"Choose the session."_s;
    if (!form.fee.trimmed().isEmpty()) {
        const std::optional<double> fee = amountFrom(form.fee);
        if (!fee || *fee < 0)
            return u"The application fee must be a number of naira, 0 or more."_s;
    }
    if (!form.cap.trimmed().isEmpty()) {
        // toInt gives 0 for text it cannot read, so the flag is needed to tell. "12.5" fails the
        // flag, while "0" passes it and is stopped by the lower bound.
        bool whole = false;
        const int cap = form.cap.trimmed().toInt(&whole);
        if (!whole || cap < 1)
            return u"The cap on applications must be a whole number of at least 1, or empty."_s;
    }
    if (!form.start || !form.end)
        return u"Choose the dates the portal opens and closes."_s;
    // Equal dates pass, so a portal may open and close on the same day.
    if (*form.end < *form.start)
        return u"The portal cannot close before it opens."_s;
    return {};
}

// Expects a form that cycleProblem accepted. Here an unreadable fee would silently become 0 and a
// missing date an empty string. A blank fee is meant to be 0.
WriteDescriptor openCycleWrite(const CycleForm &form)
{
    QJsonObject body { { u"title"_s, form.title.trimmed() },
                       { u"description"_s, form.description.trimmed() },
                       { u"sessionId"_s, form.sessionId },
                       { u"applicationFee"_s, amountFrom(form.fee).value_or(0) },
                       { u"startDate"_s, form.start.value_or(QDate()).toString(Qt::ISODate) },
                       { u"endDate"_s, form.end.value_or(QDate()).toString(Qt::ISODate) } };
    // A blank cap is left out of the body, since toInt would turn it into a cap of 0.
    if (!form.cap.trimmed().isEmpty())
        body.insert(u"maxApplications"_s, form.cap.trimmed().toInt());
    body.insert(u"status"_s, u"open"_s);
    return { u"general"_s, u"CREATE"_s, "POST", u"/application"_s, body, std::nullopt, {} };
}

// The change lies in the path alone, so the body is undefined. The title goes in the trailing
// object because the wording in writeKinds needs it and the body cannot supply it.
WriteDescriptor cycleStatusWrite(const QJsonObject &cycle)
{
    const QString id = text(cycle, "_id");
    const QString change = text(cycle, "status") == u"open"_s ? u"close"_s : u"reopen"_s;
    return { u"general"_s,
             u"UPDATE"_s,
             "PATCH",
             u"/application/%1/%2"_s.arg(id, change),
             QJsonValue::Undefined,
             id,
             QJsonObject { { u"title"_s, text(cycle, "title") } } };
}

// For an approval the notes passed in are ignored in favour of a fixed sentence. The page shows
// that same sentence in the dossier after approving, so the two texts must be changed together.
WriteDescriptor decisionWrite(const QJsonObject &applicant, const QString &status, const QString &notes)
{
    const QString id = text(applicant, "_id");
    return { u"general"_s,
             u"UPDATE"_s,
             "PATCH",
             decisionPath.arg(id),
             QJsonObject {
                 { u"applicationStatus"_s, status },
                 { u"reviewNotes"_s,
                   status == u"approved"_s ? u"Application approved after review"_s : notes.trimmed() } },
             id,
             QJsonObject { { u"childFullName"_s, text(applicant, "childFullName") } } };
}

// The loop runs through to the end, so the last match in the queue wins: a rejection queued after
// an approval yields "rejected". Failed writes are skipped, and nullopt means nothing is waiting
// for this applicant.
std::optional<QString> waitingDecision(const QList<QueuedMutation> &queue, const QString &applicantId)
{
    std::optional<QString> waiting;
    for (const QueuedMutation &mutation : queue) {
        if (mutation.path == decisionPath.arg(applicantId) && mutation.status != MutationStatus::Failed)
            waiting = mutation.payload.toObject().value("applicationStatus"_L1).toString();
    }
    return waiting;
}

// The * stands where the writes put a record's id, so each pattern here must follow the path built
// by openCycleWrite, cycleStatusWrite or decisionWrite. The explicit QString return types keep +
// from handing back a lazy expression where QStringBuilder is enabled.
QList<WriteKind> writeKinds()
{
    const auto title = [](const QJsonObject &values) { return values.value("title"_L1).toString(); };
    const auto child = [](const QJsonObject &values) { return values.value("childFullName"_L1).toString(); };
    const QHash<QString, QString> labels { { u"title"_s, u"Cycle Title"_s },
                                           { u"description"_s, u"Description"_s },
                                           { u"applicationFee"_s, u"Application Fee (₦)"_s },
                                           { u"maxApplications"_s, u"Max Applications"_s },
                                           { u"startDate"_s, u"Portal Open Date"_s },
                                           { u"endDate"_s, u"Portal Close Date"_s },
                                           { u"reviewNotes"_s, u"Reason for rejection"_s } };
    return {
        { u"admission.cycle"_s, "POST", u"/application"_s, cyclesListName, WaitingAction::Create,
          [title](const QJsonObject &v) -> QString { return u"New admission cycle "_s + title(v); }, title,
          labels },
        { u"admission.close"_s, "PATCH", u"/application/*/close"_s, cyclesListName, WaitingAction::Change,
          [title](const QJsonObject &v) -> QString { return u"Close "_s + title(v); }, nullptr, labels },
        { u"admission.reopen"_s, "PATCH", u"/application/*/reopen"_s, cyclesListName, WaitingAction::Change,
          [title](const QJsonObject &v) -> QString { return u"Reopen "_s + title(v); }, nullptr, labels },
        { u"admission.decision"_s, "PATCH", u"/admission/*/status"_s, applicantsListName,
          WaitingAction::Change,
          [child](const QJsonObject &v) -> QString {
              // Without the parentheses the child's name would be joined to "Decline " only. Any
              // status but "approved" is worded as a decline.
              return (v.value("applicationStatus"_L1).toString() == u"approved"_s ? u"Accept "_s
                                                                                  : u"Decline "_s)
                  + child(v);
          },
          nullptr, labels },
    };
}

// The school in the user's own record comes before the one passed in. A name of spaces alone
// counts as missing, and nullopt tells the caller that neither source has one.
std::optional<QString> letterSchoolName(const QJsonObject &user, const std::optional<QJsonObject> &school)
{
    const QString own = user.value("school"_L1).toObject().value("schoolName"_L1).toString().trimmed();
    if (!own.isEmpty())
        return own;
    const QString context = school.value_or(QJsonObject()).value("schoolName"_L1).toString().trimmed();
    if (!context.isEmpty())
        return context;
    return std::nullopt;
}

// The values go into one arg() call, which fills all places in a single pass; with chained calls,
// a "%2" inside a name would be taken for a place to fill.
QString letterHtml(const QJsonObject &applicant, const QString &schoolName, const QDate &today)
{
    // Names and other values are plain text, so characters such as < and & are escaped to print as
    // typed and not act as markup.
    const auto escaped = [](const QString &value) { return value.toHtmlEscaped(); };
    const QJsonObject child = applicant.value("child"_L1).toObject();
    return u"<div style=\"font-family: sans-serif; font-size: 11pt;\">"
           "<h1 style=\"text-align: center; margin-bottom: 0;\">%1</h1>"
           "<p style=\"text-align: center; color: #475569; margin-top: 2px;\">"
           "Office of the Registrar &amp; Admissions Board</p><hr/>"
           "<table width=\"100%\"><tr><td>Ref: %2/OFFER</td><td align=\"right\">Date: %3</td></tr></table>"
           "<p>Dear %4,</p>"
           "<p>We are pleased to inform you that your child/ward, <b>%5</b>, has been offered provisional "
           "admission into <b>%6</b> for the upcoming academic cycle.</p>"
           "<table width=\"100%\" cellpadding=\"8\" style=\"background: #ecfdf5; border: 1px solid "
           "#10b981;\">"
           "<tr><td><b>Offer Status:</b> Provisional Admission Confirmed</td></tr></table>"
           "<p>To accept this offer, please complete registration and school fee payments via the Quillory "
           "portal or administrative bursary office within 14 days.</p>"
           "<p style=\"margin-top: 36px;\">Issued by Registrar Office</p></div>"_s.arg(
               escaped(schoolName), escaped(text(applicant, "trackingId")),
               escaped(QLocale().toString(today, QLocale::ShortFormat)),
               escaped(text(applicant, "parentFullName")), escaped(text(applicant, "childFullName")),
               escaped(text(child, "classToBeEnrolled")));
}

// Works with an empty class list too: the class id is then simply left for a later call with the
// classes loaded.
StudentsRules::Enrolment enrolmentValues(const QJsonObject &applicant, const QJsonArray &classes)
{
    const QStringList names = text(applicant, "childFullName").simplified().split(u' ', Qt::SkipEmptyParts);
    const QJsonObject child = applicant.value("child"_L1).toObject();
    StudentsRules::Enrolment values;
    values.firstName = names.value(0);
    // The first word is the first name, the last word the last name, and what lies between is the
    // middle name. "One Two Three Four" takes mid(1, 2), giving "Two Three"; a single word fills
    // only the first name.
    values.middleName = names.size() > 2 ? names.mid(1, names.size() - 2).join(u' ') : QString();
    values.lastName = names.size() > 1 ? names.last() : QString();
    // Assigned only when the application states it, so that otherwise the default of Enrolment
    // stands.
    const QString gender = text(child, "gender").toLower();
    if (!gender.isEmpty())
        values.gender = gender;
    values.address = text(child, "address").trimmed();
    if (const std::optional<QJsonObject> schoolClass
        = StudentsRules::classTyped(text(child, "classToBeEnrolled"), classes))
        values.classId = schoolClass->value("_id"_L1).toString();
    values.guardianName = text(applicant, "parentFullName").trimmed();
    values.guardianPhone = text(applicant, "parentFullPhoneNumber").trimmed();
    values.relationship = u"Parent"_s;
    values.guardianEmail = applicant.value("parent"_L1).toObject().value("email"_L1).toString().trimmed();
    return values;
}

} // namespace AdmissionsRules
