/*
 * Collects the five choices of a subject allocation in combo boxes filled from JSON records. Each
 * list item carries the record's id as its data, and the boxes filled by fillChoices also carry
 * the whole record, which chosen reads back. The term box depends on the session box: offerTerms
 * rebuilds it from m_terms whenever the session changes. The setters can be called again with
 * fresh lists, and keep the user's choice where its id is still there. The results come out
 * through values, while problem decides whether the form may be saved.
 */
#include "academic/subjects/allocationdialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AllocationDialog::AllocationDialog(QWidget *host)
    : FormDialog(host, u"Assign Subject to Class"_s, u"Confirm Allocation"_s, true)
{
    modal()->setObjectName(u"allocationDialog"_s);
    saveButton()->setObjectName(u"confirmAllocation"_s);
    const auto combo = [this](const QString &name) {
        auto *box = new QComboBox(body());
        box->setObjectName(name);
        return box;
    };
    m_subject = combo(u"allocationSubject"_s);
    m_class = combo(u"allocationClass"_s);
    m_teacher = combo(u"allocationTeacher"_s);
    m_session = combo(u"allocationSession"_s);
    m_term = combo(u"allocationTerm"_s);
    m_teachersUnavailable = FormFields::hint(QString(), body());
    m_teachersUnavailable->setObjectName(u"teachersUnavailable"_s);
    m_teachersUnavailable->hide();
    // Empty lists give each box its placeholder from the start. All five boxes and the hint must
    // exist by now, because setTeachers writes to the hint and setPeriods fills the term box as
    // well.
    setSubjects({});
    setClasses({});
    setTeachers({}, {});
    setPeriods({}, {});

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->addWidget(FormFields::label(u"Subject *"_s, body()), 0, 0);
    grid->addWidget(FormFields::label(u"Target Class Arm *"_s, body()), 0, 1);
    grid->addWidget(m_subject, 1, 0);
    grid->addWidget(m_class, 1, 1);
    grid->addWidget(FormFields::label(u"Subject Teacher *"_s, body()), 2, 0, 1, 2);
    grid->addWidget(m_teacher, 3, 0, 1, 2);
    grid->addWidget(m_teachersUnavailable, 4, 0, 1, 2);
    grid->addWidget(FormFields::label(u"Session *"_s, body()), 5, 0);
    grid->addWidget(FormFields::label(u"Term *"_s, body()), 5, 1);
    grid->addWidget(m_session, 6, 0);
    grid->addWidget(m_term, 6, 1);
    fields()->addLayout(grid);
    connect(m_session, &QComboBox::currentIndexChanged, this, &AllocationDialog::offerTerms);
}

// Refills a box and restores the earlier choice by id, so a list that arrives late or in another
// order does not change what the user picked.
void AllocationDialog::fillChoices(QComboBox *box, const QString &placeholder, const QJsonArray &records,
                                   const std::function<QString(const QJsonObject &)> &label)
{
    const QString kept = box->currentData().toString();
    box->clear();
    box->addItem(placeholder, QString());
    // The disabled placeholder shows while nothing is chosen but cannot be picked from the list.
    // Its id is empty, which is how problem sees a missing choice.
    if (auto *model = qobject_cast<QStandardItemModel *>(box->model()))
        model->item(0)->setEnabled(false);
    for (const QJsonValue &record : records)
        box->addItem(label(record.toObject()), record["_id"_L1].toString());
    // The placeholder takes index 0, so the item at index 3 belongs to records.at(2).
    for (int index = 1; index < box->count(); ++index)
        box->setItemData(index, records.at(index - 1).toObject(), Qt::UserRole + 1);
    // findData returns -1 for an id that has gone, and the maximum turns that into the
    // placeholder.
    box->setCurrentIndex(std::max(0, box->findData(kept)));
}

// The placeholder has no record under this role, so an unchosen box gives an empty object.
QJsonObject AllocationDialog::chosen(const QComboBox *box)
{
    return box->currentData(Qt::UserRole + 1).toJsonObject();
}

void AllocationDialog::setSubjects(const QJsonArray &subjects)
{
    // Only active subjects are offered; a kept choice that has since become inactive falls back to
    // the placeholder.
    QJsonArray active;
    for (const QJsonValue &subject : subjects) {
        if (SubjectsRules::isActive(subject.toObject()))
            active.append(subject);
    }
    fillChoices(m_subject, u"Select subject"_s, active, [](const QJsonObject &subject) -> QString {
        return SubjectsRules::subjectLabel(subject) + u" · "_s + SubjectsRules::sectionName(subject);
    });
}

void AllocationDialog::setClasses(const QJsonArray &classes)
{
    fillChoices(m_class, u"Select class arm"_s, classes,
                [](const QJsonObject &schoolClass) { return SubjectsRules::classLabel(schoolClass); });
}

void AllocationDialog::setTeachers(const QJsonArray &teachers, const QString &unavailable)
{
    // Stored as well as shown, because problem returns this text and so blocks saving while it is
    // not empty.
    m_unavailable = unavailable;
    fillChoices(m_teacher, u"Select teacher"_s, teachers, [](const QJsonObject &teacher) -> QString {
        return SubjectsRules::staffName(teacher) + u" · "_s + teacher.value("email"_L1).toString();
    });
    m_teachersUnavailable->setText(unavailable);
    m_teachersUnavailable->setVisible(!unavailable.isEmpty());
    m_teacher->setEnabled(unavailable.isEmpty());
}

void AllocationDialog::setPeriods(const QJsonArray &sessions, const QJsonArray &terms)
{
    m_terms = terms;
    const QString kept = m_session->currentData().toString();
    QString preferred = kept;
    // An earlier choice wins; without one, the first active session in the list is preferred.
    for (const QJsonValue &session : sessions) {
        if (preferred.isEmpty() && SubjectsRules::isActive(session.toObject()))
            preferred = session["_id"_L1].toString();
    }
    // Refilling changes the current index several times. With signals blocked, offerTerms does not
    // run on a half-filled box, and the call at the end runs it once.
    const QSignalBlocker quiet(m_session);
    fillChoices(m_session, u"Select session"_s, sessions,
                [](const QJsonObject &session) { return session.value("session"_L1).toString(); });
    const int index = m_session->findData(preferred);
    // Without a match the first real session is taken. Three sessions give a count of 4 and so
    // index 1; no sessions give a count of 1 and so index 0, the placeholder.
    m_session->setCurrentIndex(index > 0 ? index : std::min(1, m_session->count() - 1));
    offerTerms();
}

void AllocationDialog::offerTerms()
{
    // Terms are matched to their session by its name, not its id, so the name is read from the
    // chosen record.
    const QString sessionName = chosen(m_session).value("session"_L1).toString();
    m_term->clear();
    m_term->addItem(u"Select term"_s, QString());
    if (auto *model = qobject_cast<QStandardItemModel *>(m_term->model()))
        model->item(0)->setEnabled(false);
    for (const QJsonValue &term : SubjectsRules::termsOf(m_terms, sessionName))
        m_term->addItem(term["term"_L1].toString(), term["_id"_L1].toString());
    m_term->setCurrentIndex(
        std::max(0, m_term->findData(SubjectsRules::preferredTerm(m_terms, sessionName))));
}

void AllocationDialog::fill(const SubjectsRules::AllocationFields &fields)
{
    const auto choose
        = [](QComboBox *box, const QString &id) { box->setCurrentIndex(std::max(0, box->findData(id))); };
    choose(m_subject, fields.subject.value("_id"_L1).toString());
    choose(m_class, fields.schoolClass.value("_id"_L1).toString());
    choose(m_teacher, fields.teacher.value("_id"_L1).toString());
    // The session goes before the term: changing it runs offerTerms, which rebuilds the term box
    // and would discard a term chosen earlier.
    choose(m_session, fields.sessionId);
    choose(m_term, fields.termId);
}

SubjectsRules::AllocationFields AllocationDialog::values() const
{
    const QString termId = m_term->currentData().toString();
    // The term box stores ids only, so the record needed for the label is looked up in m_terms.
    // Without a match it stays empty.
    QJsonObject term;
    for (const QJsonValue &each : m_terms) {
        if (each["_id"_L1].toString() == termId)
            term = each.toObject();
    }
    return { chosen(m_subject),
             chosen(m_class),
             chosen(m_teacher),
             m_session->currentData().toString(),
             termId,
             SubjectsRules::termLabel(term) };
}

QString AllocationDialog::problem()
{
    // Comes first, since no teacher can be picked while the box is disabled and a message about a
    // missing choice would hide the real cause.
    if (!m_unavailable.isEmpty())
        return m_unavailable;
    return SubjectsRules::allocationFormProblem(
        m_subject->currentData().toString(), m_class->currentData().toString(),
        m_teacher->currentData().toString(), m_session->currentData().toString(),
        m_term->currentData().toString());
}

void AllocationDialog::clearFields()
{
    // Session and term stay as they are, so several allocations for the same period can be entered
    // in a row.
    m_subject->setCurrentIndex(0);
    m_class->setCurrentIndex(0);
    m_teacher->setCurrentIndex(0);
}
