/*
 * Collects the details of a new admission cycle. The owner supplies the sessions through
 * setSessions, problem checks the current input with AdmissionsRules::cycleProblem, and values
 * hands the same input out as a CycleForm. Text is passed on as typed; judging it is left to the
 * rules, apart from the length limit on the title and the number range on the cap.
 */
#include "people/admissions/newcycledialog.h"

#include "kit/datefield.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/recordchooser.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

NewCycleDialog::NewCycleDialog(QWidget *host)
    : FormDialog(host, u"New Admission Cycle Portal"_s, u"Open Portal Cycle"_s, true)
{
    modal()->setObjectName(u"newCycleDialog"_s);
    saveButton()->setObjectName(u"openCycle"_s);
    m_title = new QLineEdit(body());
    m_title->setObjectName(u"cycleTitle"_s);
    m_title->setPlaceholderText(u"e.g. 2024/2025 General Admissions"_s);
    m_title->setMaxLength(150);
    m_description = new QPlainTextEdit(body());
    m_description->setObjectName(u"cycleDescription"_s);
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 18);
    m_session = new QComboBox(body());
    m_session->setObjectName(u"cycleSession"_s);
    m_fee = new QLineEdit(body());
    m_fee->setObjectName(u"cycleFee"_s);
    m_fee->setPlaceholderText(u"0"_s);
    m_cap = new QLineEdit(body());
    m_cap->setObjectName(u"cycleCap"_s);
    // An empty text is still possible under a QIntValidator, which suits an optional cap; values
    // then returns it as an empty string.
    m_cap->setValidator(new QIntValidator(1, 1000000, m_cap));
    m_start = new DateField(body());
    m_start->setObjectName(u"cycleStart"_s);
    m_end = new DateField(body());
    m_end->setObjectName(u"cycleEnd"_s);

    fields()->addWidget(FormFields::label(u"Cycle Title *"_s, body()));
    fields()->addWidget(m_title);
    fields()->addWidget(FormFields::label(u"Description *"_s, body()));
    fields()->addWidget(m_description);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->addWidget(FormFields::label(u"Session *"_s, body()), 0, 0);
    grid->addWidget(m_session, 1, 0);
    grid->addWidget(FormFields::label(u"Application Fee (₦)"_s, body()), 0, 1);
    grid->addWidget(m_fee, 1, 1);
    grid->addWidget(FormFields::label(u"Max Applications (Optional)"_s, body()), 0, 2);
    grid->addWidget(m_cap, 1, 2);
    grid->addWidget(FormFields::label(u"Portal Open Date *"_s, body()), 2, 0);
    grid->addWidget(m_start, 3, 0);
    grid->addWidget(FormFields::label(u"Portal Close Date *"_s, body()), 2, 1);
    grid->addWidget(m_end, 3, 1);
    fields()->addLayout(grid);
}

void NewCycleDialog::setSessions(const QJsonArray &sessions)
{
    // Read before fill rebuilds the list, so that a refresh can keep the user's choice. With
    // sessions A and B and nothing chosen, wanted is A's _id; with B chosen it stays B's.
    const QString chosen = RecordChooser::chosenId(m_session);
    const QString wanted = chosen.isEmpty() && !sessions.isEmpty()
        ? sessions.first().toObject().value("_id"_L1).toString()
        : chosen;
    RecordChooser::fill(
        m_session, u"Choose a session"_s, sessions,
        [](const QJsonObject &session) { return session.value("session"_L1).toString(); }, wanted);
}

AdmissionsRules::CycleForm NewCycleDialog::values() const
{
    // The first five values are all strings, so two swapped ones could go unnoticed; keep the
    // order that CycleForm expects.
    return { m_title->text(),
             m_description->toPlainText(),
             RecordChooser::chosenId(m_session),
             m_fee->text(),
             m_cap->text(),
             m_start->date(),
             m_end->date() };
}

QString NewCycleDialog::problem()
{
    // The field to mark is found by words in the message, case-sensitively: a text with "fee"
    // marks m_fee. Rewording cycleProblem's messages can therefore lose a mark. An empty result
    // passes false for all three.
    const QString found = AdmissionsRules::cycleProblem(values());
    markInvalid(m_fee, found.contains(u"fee"_s));
    markInvalid(m_cap, found.contains(u"cap"_s));
    markInvalid(m_end, found.contains(u"close before"_s));
    return found;
}

void NewCycleDialog::clearFields()
{
    m_title->clear();
    m_description->clear();
    m_fee->clear();
    m_cap->clear();
}
