/*
 * Collects the session, term and class for a run and shows its outcome, while sending the request
 * is left to whoever listens for the submitted signal. The data flows from fill, which keeps the
 * whole term list, to fillTerms, which narrows that list to the chosen session each time the
 * session changes. Choices are read back as record ids, and an empty id means nothing is chosen;
 * problem() relies on that to refuse an incomplete form.
 */
#include "assessment/results/generateresultdialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/plainlabel.h"
#include "kit/recordchooser.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

bool isActive(const QJsonObject &record)
{
    return record.value("status"_L1).toString() == "active"_L1;
}

// The first active record wins if several are marked so. With none active the result is empty, and
// the chooser is given no record to preselect.
QString activeId(const QJsonArray &records)
{
    for (const QJsonValue &record : records) {
        if (isActive(record.toObject()))
            return record["_id"_L1].toString();
    }
    return {};
}

// A term names its session by id, as an object with an id, or by its label.
bool belongsTo(const QJsonObject &term, const QString &sessionId, const QString &sessionLabel)
{
    // With a session of id "s1" and label "2024/2025", a term matches if its session is "s1",
    // "2024/2025" or an object whose _id is "s1". The empty test keeps a term without a session
    // from matching an empty label.
    const QJsonValue session = term.value("session"_L1);
    const QString named = session.isObject() ? session["_id"_L1].toString() : session.toString();
    return !named.isEmpty() && (named == sessionId || named == sessionLabel);
}

QComboBox *chooser(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

} // namespace

GenerateResultDialog::GenerateResultDialog(QWidget *host)
    : FormDialog(host, u"Generate Result"_s, u"Generate"_s)
{
    modal()->setObjectName(u"generateDialog"_s);
    saveButton()->setObjectName(u"runGenerate"_s);
    QLabel *intro = PlainLabel::make(u"Works out totals, averages and class positions from the saved score "
                                     u"sheets. Run it again after scores change."_s,
                                     u"generateIntro"_s, body());
    intro->setWordWrap(true);
    fields()->addWidget(intro);
    m_session = chooser(u"generateSession"_s, body());
    m_term = chooser(u"generateTerm"_s, body());
    m_class = chooser(u"generateClass"_s, body());
    for (auto [label, field] : { std::pair { u"Session *"_s, m_session }, std::pair { u"Term *"_s, m_term },
                                 std::pair { u"Class *"_s, m_class } }) {
        fields()->addWidget(FormFields::label(label, body()));
        fields()->addWidget(field);
    }
    m_done = PlainLabel::make({}, u"generateDone"_s, body());
    m_done->setWordWrap(true);
    m_done->setStyleSheet(u"color: #15803d; font-weight: 600;"_s);
    fields()->addWidget(m_done);
    // Needs the three choosers and the outcome line to exist already, as it fills the first and
    // clears the second.
    clearFields();
    // The activated signal comes from the user's choice and not from changes made in code, so fill
    // has to call fillTerms itself after it preselects a session.
    connect(m_session, &QComboBox::activated, this, &GenerateResultDialog::fillTerms);
    // A new run's outcome replaces the last one's.
    connect(this, &FormDialog::submitted, m_done, &QLabel::clear);
}

void GenerateResultDialog::fill(const QJsonArray &sessions, const QJsonArray &terms,
                                const QJsonArray &classes)
{
    m_sessions = sessions;
    m_terms = terms;
    RecordChooser::fill(
        m_session, u"Select session"_s, sessions,
        [](const QJsonObject &r) -> QString { return r.value("session"_L1).toString(); }, activeId(sessions));
    RecordChooser::fill(m_class, u"Select class"_s, classes,
                        [](const QJsonObject &r) -> QString {
                            // The short code is preferred to the name. Code "JS1" with subclass
                            // "A" reads "JS1 A"; without a subclass the trailing space is trimmed
                            // and "JS1" remains.
                            const QString code = r.value("code"_L1).toString();
                            return QString((code.isEmpty() ? r.value("name"_L1).toString() : code) + u' '
                                           + r.value("subclass"_L1).toString())
                                .trimmed();
                        },
                        {});
    // Comes after the session chooser is filled, because the terms offered depend on the session
    // now selected there.
    fillTerms();
}

void GenerateResultDialog::fillTerms()
{
    const QString sessionId = this->sessionId();
    // Row 0 counts as no choice, so the prompt text is never compared with a term's session label.
    const QString label = m_session->currentIndex() > 0 ? m_session->currentText() : QString();
    QJsonArray terms;
    for (const QJsonValue &term : std::as_const(m_terms)) {
        if (!sessionId.isEmpty() && belongsTo(term.toObject(), sessionId, label))
            terms.append(term);
    }
    // The active term is looked up in the narrowed list, so an active term of another session is
    // not preselected here.
    RecordChooser::fill(
        m_term, sessionId.isEmpty() ? u"Select a session first"_s : u"Select term"_s, terms,
        [](const QJsonObject &r) -> QString { return r.value("term"_L1).toString(); }, activeId(terms));
    m_term->setEnabled(!sessionId.isEmpty());
}

QString GenerateResultDialog::sessionId() const
{
    return RecordChooser::chosenId(m_session);
}

QString GenerateResultDialog::termId() const
{
    return RecordChooser::chosenId(m_term);
}

QString GenerateResultDialog::classId() const
{
    return RecordChooser::chosenId(m_class);
}

void GenerateResultDialog::showDone(const QString &message)
{
    m_done->setText(message);
}

QString GenerateResultDialog::problem()
{
    // Each chooser is marked or unmarked before the test below, so one attempt shows all the
    // missing choices together and removes marks from those since made.
    for (QComboBox *field : { m_session, m_term, m_class })
        markInvalid(field, RecordChooser::chosenId(field).isEmpty());
    if (sessionId().isEmpty() || termId().isEmpty() || classId().isEmpty())
        return u"Choose a session, term and class."_s;
    return {};
}

void GenerateResultDialog::clearFields()
{
    // Empty lists also take the term chooser back to its disabled "Select a session first" state,
    // through fillTerms.
    fill({}, {}, {});
    m_done->clear();
}
