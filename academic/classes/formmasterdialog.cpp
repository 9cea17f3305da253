/*
 * Lets the user assign a teacher to one class arm for a session and a term of that session.
 * setChoices() supplies the lists, and openFor() or fill() picks the arm and the preset values.
 * The term chooser depends on the session chooser: whenever the session changes, offerTerms()
 * rebuilds it from the stored sessions and terms.
 */
#include "academic/classes/formmasterdialog.h"

#include "academic/classes/classesrules.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/recordchooser.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString sessionText(const QJsonObject &session)
{
    return session.value("session"_L1).toString();
}

QString termText(const QJsonObject &term)
{
    return term.value("term"_L1).toString();
}

} // namespace

FormMasterDialog::FormMasterDialog(QWidget *host)
    : FormDialog(host, u"Assign Class Form Master"_s, u"Save Assignment"_s)
{
    modal()->setObjectName(u"formMasterDialog"_s);
    saveButton()->setObjectName(u"saveAssignment"_s);
    m_target = new QLabel(body());
    m_target->setObjectName(u"formMasterTarget"_s);
    m_target->setTextFormat(Qt::PlainText);
    m_teacher = new QComboBox(body());
    m_teacher->setObjectName(u"formMasterTeacher"_s);
    // Names with e-mail addresses can be long: the list shows them whole, the form keeps its width.
    m_teacher->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_teacher->setMinimumContentsLength(24);
    m_session = new QComboBox(body());
    m_session->setObjectName(u"formMasterSession"_s);
    m_term = new QComboBox(body());
    m_term->setObjectName(u"formMasterTerm"_s);
    fields()->addWidget(FormFields::label(u"Target Class Arm"_s, body()));
    fields()->addWidget(m_target);
    fields()->addWidget(FormFields::label(u"Designated Teacher *"_s, body()));
    fields()->addWidget(m_teacher);
    fields()->addWidget(FormFields::label(u"Session *"_s, body()));
    fields()->addWidget(m_session);
    fields()->addWidget(FormFields::label(u"Term *"_s, body()));
    fields()->addWidget(m_term);
    // Puts the prompts in place before the signal below is connected, so the choosers are never
    // without an entry.
    setChoices({}, {}, {});
    // A change of session drops the old term and presets the active term of the new session, else
    // its first.
    connect(m_session, &QComboBox::currentIndexChanged, m_term, [this] {
        offerTerms(
            ClassesRules::preferredTermId(ClassesRules::termsOfSession(m_terms, m_sessions, sessionId())));
    });
}

void FormMasterDialog::setChoices(const QJsonArray &teachers, const QJsonArray &sessions,
                                  const QJsonArray &terms)
{
    RecordChooser::fill(m_teacher, u"Select Teacher"_s, teachers, ClassesRules::teacherChoice, teacherId());
    // Both lists are stored before the session chooser is refilled, because its change signal
    // makes offerTerms() read them.
    m_sessions = sessions;
    m_terms = terms;
    // Remembered now, since refilling the sessions can replace the chosen term through that
    // signal; offerTerms() restores it below when the session still has it.
    const QString term = termId();
    RecordChooser::fill(m_session, u"Select Session"_s, sessions, sessionText,
                        sessionId().isEmpty() ? ClassesRules::preferredSessionId(sessions) : sessionId());
    offerTerms(term);
}

void FormMasterDialog::offerTerms(const QString &wanted)
{
    const QJsonArray terms = ClassesRules::termsOfSession(m_terms, m_sessions, sessionId());
    RecordChooser::fill(m_term, u"Select Term"_s, terms, termText,
                        wanted.isEmpty() ? ClassesRules::preferredTermId(terms) : wanted);
    // The wanted term may belong to another session and so be missing from the list. The preferred
    // one is chosen then, and the chooser stays on its prompt when the session has no terms.
    if (termId().isEmpty())
        RecordChooser::choose(m_term, ClassesRules::preferredTermId(terms));
}

void FormMasterDialog::openFor(const QJsonObject &schoolClass)
{
    const QString subclass = schoolClass.value("subclass"_L1).toString();
    const QString code = schoolClass.value("code"_L1).toString();
    // The empty term id makes offerTerms() take the preferred term, and passing the present
    // teacher id keeps that choice.
    fill(schoolClass.value("_id"_L1).toString(), ClassesRules::classLabel(schoolClass), teacherId(),
         ClassesRules::preferredSessionId(m_sessions), {});
    // Replaces the label that fill() has just shown, so it has to come after it: "JSS 1 (Gold)"
    // here, "JSS 1 Gold" there.
    m_target->setText(subclass.isEmpty() ? code : code + u" ("_s + subclass + u')');
    open();
}

void FormMasterDialog::fill(const QString &classId, const QString &label, const QString &teacherId,
                            const QString &sessionId, const QString &termId)
{
    m_classId = classId;
    m_label = label;
    m_target->setText(label);
    RecordChooser::choose(m_teacher, teacherId);
    RecordChooser::choose(m_session, sessionId);
    // Needed after the session is chosen, as the change signal presets the preferred term, and
    // needed even if the session stays the same, when no signal comes.
    offerTerms(termId);
}

QString FormMasterDialog::teacherId() const
{
    return RecordChooser::chosenId(m_teacher);
}

QString FormMasterDialog::teacherName() const
{
    return m_teacher->currentText();
}

QString FormMasterDialog::sessionId() const
{
    return RecordChooser::chosenId(m_session);
}

QString FormMasterDialog::termId() const
{
    return RecordChooser::chosenId(m_term);
}

QStringList FormMasterDialog::termsOffered() const
{
    QStringList offered;
    // Starts at 1 to pass over the prompt at index 0.
    for (int index = 1; index < m_term->count(); ++index)
        offered.append(m_term->itemText(index));
    return offered;
}

QString FormMasterDialog::problem()
{
    return ClassesRules::formMasterProblem(teacherId(), sessionId(), termId());
}

// Nothing to clear: openFor() presets the session and term anew and keeps the teacher.
void FormMasterDialog::clearFields() { }
