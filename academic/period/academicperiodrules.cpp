/*
 * Turns session, term and section records into the texts a school sees, checks form input, and
 * builds the descriptors of the writes that create or activate them. Nothing here keeps state
 * between calls: each function works from its arguments, and incoming JSON passes through the same
 * few helpers, so a missing field becomes a dash or an empty text rather than an error. The write
 * builders and writeKinds() are two halves of one agreement: the method, path and field names a
 * builder produces are the ones the catalog entries match and read. Once an activation has been
 * made, the period functions work out the session and term that are now current.
 */
#include "academic/period/academicperiodrules.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace AcademicPeriodRules {

namespace {

const QString dash = u"—"_s;

// Gives UTC in every successful case, so callers can take the date part directly. A stated offset
// can move the day: "2025-09-08T00:30:00+01:00" is 23:30 UTC on 2025-09-07.
std::optional<QDateTime> parseInstant(const QString &text)
{
    QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (instant.isValid()) {
        // The server writes instants without a zone as UTC.
        if (instant.timeSpec() == Qt::LocalTime)
            instant.setTimeSpec(Qt::UTC);
        // For a text without a zone, setTimeSpec has only relabelled the clock time as UTC, so
        // 23:30 stays 23:30 on the same day. Converting from local time instead would make the
        // shown day depend on the computer's time zone.
        return instant.toUTC();
    }
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    return std::nullopt;
}

// The one day format used both for display and in request bodies, so changing it for the screen
// would also change what is sent.
QString isoDay(QDate date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

} // namespace

// The match is exact and case-sensitive. An empty result tells the caller that the tab belongs
// elsewhere and the pane need not change.
std::optional<Pane> paneForTab(const QString &tabId)
{
    if (tabId == "session"_L1)
        return Pane::Sessions;
    if (tabId == "term"_L1)
        return Pane::Terms;
    if (tabId == "section"_L1)
        return Pane::Sections;
    return std::nullopt;
}

// All three list requests share this, so they ask for at most 100 records each.
QueryParams listParams()
{
    return { { u"limit"_s, 100 } };
}

ListRequest sessionsList()
{
    return { u"/session"_s, listParams(), u"sessions"_s, u"Failed to load academic sessions."_s };
}

ListRequest termsList()
{
    // The trailing true is set for terms alone; it makes a 404 count as an empty list instead of a
    // failure.
    return { u"/term"_s, listParams(), u"terms"_s, u"Failed to load academic terms."_s, true };
}

ListRequest sectionsList()
{
    return { u"/section"_s, listParams(), u"sections"_s, u"Failed to load school sections."_s };
}

QString displayDate(const QJsonValue &value)
{
    // Null, a missing field and any value that is not a string all become empty text here, and so
    // end as the dash.
    const QString text = value.isString() ? value.toString() : QString();
    if (text.isEmpty())
        return dash;
    const std::optional<QDateTime> instant = parseInstant(text);
    return instant ? isoDay(instant->date()) : text;
}

QString createdByName(const QJsonValue &createdBy)
{
    if (!createdBy.isObject())
        return dash;
    const QJsonObject staff = createdBy.toObject();
    QStringList names;
    // The order of this list is the order of the shown name. Missing or blank parts are dropped
    // before joining, so "Ada", " " and "Obi" give "Ada Obi" without a double blank.
    for (const auto field : { "firstName"_L1, "otherName"_L1, "surname"_L1 }) {
        const QString name = staff.value(field).toString().trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names.isEmpty() ? dash : names.join(u' ');
}

QString sectionCode(const QString &name)
{
    QString initials;
    // Skipping empty parts matters because front() needs a non-empty word, and repeated blanks
    // would otherwise produce empty ones.
    for (const QString &word : name.split(u' ', Qt::SkipEmptyParts)) {
        const QChar first = word.front();
        // Only A to Z count as initials, so "Junior Secondary School" gives "JSS" and "Primary 1"
        // gives "P".
        if ((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z'))
            initials.append(first);
    }
    const QString code = initials.left(4).toUpper();
    // With no usable initial the name's first three characters stand in, so "123 456" gives "123".
    // Only an empty name gives an empty code.
    return code.isEmpty() ? name.left(3).toUpper() : code;
}

QString termDisplayName(const QString &term)
{
    if (term == "1st"_L1)
        return u"First Term"_s;
    if (term == "2nd"_L1)
        return u"Second Term"_s;
    if (term == "3rd"_L1)
        return u"Third Term"_s;
    return term;
}

// A value that is neither a record nor a string gives an empty text, which periodAfterTerm() takes
// as "no session named".
QString termSessionName(const QJsonValue &session)
{
    return session.isObject() ? session.toObject().value("session"_L1).toString() : session.toString();
}

QStringList sessionRowTexts(const QJsonObject &session)
{
    return { session.value("session"_L1).toString(), displayDate(session.value("openDate"_L1)),
             displayDate(session.value("closeDate"_L1)), createdByName(session.value("createdBy"_L1)) };
}

QStringList termRowTexts(const QJsonObject &term)
{
    return { termDisplayName(term.value("term"_L1).toString()), termSessionName(term.value("session"_L1)),
             displayDate(term.value("openDate"_L1)), displayDate(term.value("closeDate"_L1)) };
}

bool isActive(const QJsonObject &record)
{
    // A record without a status, or with any other value, counts as inactive.
    return record.value("status"_L1).toString() == "active"_L1;
}

QString statusText(const QJsonObject &record)
{
    return isActive(record) ? u"active"_s : u"inactive"_s;
}

QString activeBadge(const std::optional<QString> &session, const std::optional<QString> &term)
{
    // Unset and empty are treated alike. With only a session known the badge reads "Active:
    // 2025/2026 • —", so the gap stays visible.
    const bool hasSession = session && !session->isEmpty();
    const bool hasTerm = term && !term->isEmpty();
    if (!hasSession && !hasTerm)
        return {};
    return u"Active: "_s + (hasSession ? *session : dash) + u" • "_s + (hasTerm ? *term : dash);
}

QString preferredSession(const QJsonArray &sessions)
{
    // If several sessions are marked active, the first in list order wins.
    for (const QJsonValue &session : sessions) {
        if (isActive(session.toObject()))
            return session.toObject().value("session"_L1).toString();
    }
    return sessions.isEmpty() ? QString() : sessions.first().toObject().value("session"_L1).toString();
}

QStringList sessionNames(const QJsonArray &sessions)
{
    QStringList names;
    for (const QJsonValue &session : sessions)
        names.append(session.toObject().value("session"_L1).toString());
    return names;
}

bool isSessionTitle(const QString &title)
{
    // Static, so the pattern is compiled once. It checks the shape only: "2025/2026" matches,
    // "25/26" does not. Surrounding blanks are ignored, as createSessionWrite() trims the title
    // too.
    static const QRegularExpression pattern(u"^\\d{4}/\\d{4}$"_s);
    return pattern.match(title.trimmed()).hasMatch();
}

QString sessionFormProblem(const QString &title, const std::optional<QDate> &open,
                           const std::optional<QDate> &close)
{
    // The checks run from the title to the dates and stop at the first problem, so an empty title
    // gets its own message rather than the one about the format.
    if (title.trimmed().isEmpty())
        return u"Enter the session title."_s;
    if (!isSessionTitle(title))
        return u"Write the session title as YYYY/YYYY, e.g. 2025/2026."_s;
    if (!open || !close)
        return u"Choose the start and end dates."_s;
    return {};
}

QString termFormProblem(const QString &session, const std::optional<QDate> &open,
                        const std::optional<QDate> &close)
{
    if (session.isEmpty())
        return u"Select a session."_s;
    if (!open || !close)
        return u"Choose the resumption and vacation dates."_s;
    return {};
}

QString sectionFormProblem(const QString &name)
{
    return name.trimmed().isEmpty() ? u"Enter the section name."_s : QString();
}

WriteDescriptor createSessionWrite(const QString &title, QDate open, QDate close)
{
    // Appends midnight UTC to the chosen day without any zone conversion, so 2025-09-08 is sent as
    // "2025-09-08T00:00:00.000Z" and displayDate() shows the same day again.
    const auto midnightUtc = [](QDate date) -> QString { return isoDay(date) + u"T00:00:00.000Z"_s; };
    const QJsonObject body { { u"session"_s, title.trimmed() },
                             { u"openDate"_s, midnightUtc(open) },
                             { u"closeDate"_s, midnightUtc(close) } };
    return { u"general"_s, u"CREATE"_s, "POST", u"/session/create"_s, body, std::nullopt, {}, u"session"_s };
}

WriteDescriptor activateSessionWrite(const QString &sessionId, const QString &name)
{
    // Despite the word "deactivate" in the path, status=active in the query makes this an
    // activation. There is no body, so the name travels in the last object, from which the waiting
    // text is made.
    return { u"general"_s,
             u"UPDATE"_s,
             "PATCH",
             u"/session/deactivate/"_s + sessionId + u"?status=active"_s,
             QJsonValue::Undefined,
             sessionId,
             QJsonObject { { u"name"_s, name } } };
}

WriteDescriptor createTermWrite(const QString &term, const QString &session, QDate open, QDate close)
{
    // Unlike a session, a term sends its dates as plain days, "2025-09-08"; sentDate() reads both
    // forms. The term goes out as its stored value, such as "1st", not as its display name.
    const QJsonObject body { { u"term"_s, term },
                             { u"session"_s, session },
                             { u"openDate"_s, isoDay(open) },
                             { u"closeDate"_s, isoDay(close) } };
    return { u"general"_s, u"CREATE"_s, "POST", u"/term"_s, body, std::nullopt, {} };
}

WriteDescriptor activateTermWrite(const QString &termId, const QString &name)
{
    // Here the status is given twice, in the query and in the body, while the name stays outside
    // the body.
    return { u"general"_s,
             u"UPDATE"_s,
             "PATCH",
             u"/term/"_s + termId + u"?status=active"_s,
             QJsonObject { { u"status"_s, u"active"_s } },
             termId,
             QJsonObject { { u"name"_s, name } } };
}

WriteDescriptor createSectionWrite(const QString &name)
{
    return { u"general"_s,
             u"CREATE"_s,
             "POST",
             u"/section/create"_s,
             QJsonObject { { u"name"_s, name.trimmed() } },
             std::nullopt,
             {} };
}

QList<WriteKind> writeKinds()
{
    // Holds no references, and the functions below capture it by value, so they stay usable after
    // writeKinds() has returned.
    const auto text = [](const QJsonObject &values, const QString &field) {
        return values.value(field).toString().trimmed();
    };
    // The keys are the body fields of createSessionWrite(), and the values are the words a user
    // reads for them. A field renamed there must be renamed here.
    const QHash<QString, QString> sessionLabels { { u"session"_s, u"Session Title"_s },
                                                  { u"openDate"_s, u"Start Date"_s },
                                                  { u"closeDate"_s, u"End Date"_s } };
    const QHash<QString, QString> termLabels { { u"term"_s, u"Term Name"_s },
                                               { u"session"_s, u"Academic Session"_s },
                                               { u"openDate"_s, u"Open / Resumption"_s },
                                               { u"closeDate"_s, u"Vacation Date"_s } };
    return {
        { u"session.create"_s, "POST", u"/session/create"_s, sessionsListName, WaitingAction::Create,
          [text](const QJsonObject &v) -> QString { return u"New session "_s + text(v, u"session"_s); },
          [text](const QJsonObject &v) -> QString { return text(v, u"session"_s); }, sessionLabels },
        { u"session.activate"_s, "PATCH", u"/session/deactivate/*"_s, sessionsListName, WaitingAction::Change,
          [text](const QJsonObject &v) -> QString {
              return u"Make "_s + text(v, u"name"_s) + u" the active session"_s;
          } },
        { u"term.create"_s, "POST", u"/term"_s, termsListName, WaitingAction::Create,
          [text](const QJsonObject &v) -> QString {
              return u"Term "_s + text(v, u"term"_s) + u" of "_s + text(v, u"session"_s);
          },
          [text](const QJsonObject &v) -> QString {
              // The record's title uses the display name, giving "First Term, 2025/2026", while
              // the description above keeps the stored value, "Term 1st of 2025/2026".
              return termDisplayName(text(v, u"term"_s)) + u", "_s + text(v, u"session"_s);
          },
          termLabels },
        { u"term.activate"_s, "PATCH", u"/term/*"_s, termsListName, WaitingAction::Change,
          [text](const QJsonObject &v) -> QString {
              return u"Make "_s + text(v, u"name"_s) + u" the active term"_s;
          } },
        { u"section.create"_s,
          "POST",
          u"/section/create"_s,
          sectionsListName,
          WaitingAction::Create,
          [text](const QJsonObject &v) -> QString { return u"Section "_s + text(v, u"name"_s); },
          [text](const QJsonObject &v) -> QString { return text(v, u"name"_s); },
          { { u"name"_s, u"Section Name"_s } } },
    };
}

std::optional<QDate> sentDate(const QJsonValue &value)
{
    // The first ten characters are the day in both sent forms. A value that is not a string
    // becomes empty text, fails to parse and gives none.
    const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// Pass the record as it was before the activation: its status decides whether the term is kept, so
// a record already updated to active would carry the previous session's term along.
Period periodAfterSession(const QJsonObject &session, const std::optional<QString> &currentTerm)
{
    // The current term belongs to the current session. Only re-activating the session that is already
    // current keeps it; any other session starts without a term until one of its terms is activated.
    const std::optional<QString> term = isActive(session) ? currentTerm : std::nullopt;
    return { session.value("session"_L1).toString(), term };
}

Period periodAfterTerm(const QJsonObject &term, const std::optional<QString> &currentSession)
{
    const QString sessionName = termSessionName(term.value("session"_L1));
    // A term that names its session brings that session with it; otherwise the current one stays.
    std::optional<QString> session = sessionName.isEmpty() ? currentSession : std::optional(sessionName);
    // The period holds the display name, "Second Term" for "2nd", which activeBadge() prints as it
    // stands. A record without a term gives an empty text, which the badge treats as unset.
    return { session, termDisplayName(term.value("term"_L1).toString()) };
}

} // namespace AcademicPeriodRules
