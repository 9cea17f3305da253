/*
 * Keeps three linked combo boxes in step, so that the terms on offer belong to the chosen session.
 * The full session and term lists are held here, because each change of session filters the terms
 * again from them. Both setChoices and a change of session end in offerTerms, which refills the
 * term box and decides which term stays chosen. The chosen ids are read from the boxes themselves
 * and not stored a second time.
 */
#include "finance/fees/periodchoosers.h"

#include "finance/fees/feesrules.h"
#include "kit/recordchooser.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

// The returned function keeps the pointer and not a copy of the text, so name must outlive it; the
// string literals passed here do.
RecordChooser::Text field(const char *name)
{
    return [name](const QJsonObject &record) { return record.value(QLatin1String(name)).toString(); };
}

// A term names its session by title, or holds the session record.
QString sessionOf(const QJsonObject &term)
{
    const QJsonValue session = term.value("session"_L1);
    return session.isObject() ? session.toObject().value("session"_L1).toString() : session.toString();
}

// The text under field of the record with this id; empty when there is none.
QString nameOf(const QJsonArray &records, const QString &id, const char *field)
{
    for (const QJsonValue &record : records) {
        // The empty id is ruled out because a record without "_id" also reads as an empty text and
        // would match it.
        if (!id.isEmpty() && record["_id"_L1].toString() == id)
            return record[QLatin1String(field)].toString();
    }
    return {};
}

} // namespace

PeriodChoosers::PeriodChoosers(QWidget *parent, const QString &prefix)
    : QObject(parent)
    , m_section(new QComboBox(parent))
    , m_session(new QComboBox(parent))
    , m_term(new QComboBox(parent))
{
    m_section->setObjectName(prefix + u"Section"_s);
    m_session->setObjectName(prefix + u"Session"_s);
    m_term->setObjectName(prefix + u"Term"_s);
    // The boxes get their prompts before the signal is connected, so the handler first runs for
    // changes made after construction.
    setChoices({}, {}, {}, {}, {});
    connect(m_session, &QComboBox::currentIndexChanged, this, [this] { offerTerms(termId()); });
}

void PeriodChoosers::setChoices(const QJsonArray &sections, const QJsonArray &sessions,
                                const QJsonArray &terms, const QString &preferredSession,
                                const QString &preferredTerm)
{
    // The present choices are read before any box is refilled, since the refill replaces them.
    const QString section = sectionId();
    const QString session = sessionId();
    const QString term = termId();
    // Both lists must be in place before the session box is filled: a change of its index runs
    // offerTerms, which reads them.
    m_sessions = sessions;
    m_terms = terms;
    const QString firstSection = sections.isEmpty() ? QString() : sections.first()["_id"_L1].toString();
    RecordChooser::fill(m_section, u"Select section"_s, sections, field("name"),
                        section.isEmpty() ? firstSection : section);
    RecordChooser::fill(m_session, u"Select session"_s, sessions, field("session"),
                        session.isEmpty() ? preferredSession : session);
    // Uses the term read at the start, because a session change during the refill may already have
    // put another one in the box.
    offerTerms(term.isEmpty() ? preferredTerm : term);
}

void PeriodChoosers::choose(const QString &sectionId, const QString &sessionId, const QString &termId)
{
    RecordChooser::choose(m_section, sectionId);
    // The session goes before the term: changing it refills the term box, which would undo a term
    // chosen earlier.
    RecordChooser::choose(m_session, sessionId);
    RecordChooser::choose(m_term, termId);
}

void PeriodChoosers::offerTerms(const QString &wanted)
{
    const QString sessionName = nameOf(m_sessions, sessionId(), "session");
    QJsonArray offered;
    for (const QJsonValue &term : std::as_const(m_terms)) {
        if (sessionName.isEmpty() || sessionOf(term.toObject()) == sessionName)
            offered.append(term);
    }
    // Another session chosen: its term of the same name ("2nd"), else its active one.
    const QString wantedName = nameOf(m_terms, wanted, "term");
    // The name is looked up among all terms, as the wanted one may belong to the session just
    // left. If "2nd" was chosen there, its id is not on offer now, so preferredId finds the new
    // session's "2nd" by name.
    const QString chosen = !nameOf(offered, wanted, "term").isEmpty()
        ? wanted
        : FeesRules::preferredId(offered, "term",
                                 wantedName.isEmpty() ? std::nullopt : std::optional(wantedName));
    RecordChooser::fill(m_term, u"Select term"_s, offered, field("term"), chosen);
}

QString PeriodChoosers::sectionId() const
{
    return RecordChooser::chosenId(m_section);
}

QString PeriodChoosers::sessionId() const
{
    return RecordChooser::chosenId(m_session);
}

QString PeriodChoosers::termId() const
{
    return RecordChooser::chosenId(m_term);
}
