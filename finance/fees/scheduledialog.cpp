/*
 * Builds the form for a new fee schedule and moves its content between the widgets and a
 * FeesRules::ScheduleForm. The section, session and term boxes belong to a PeriodChoosers, to
 * which the choosing is passed on, while the amounts and dates are fields of the dialog itself.
 * values gathers everything in one form, problem has that form checked by FeesRules, and fill puts
 * a form back into the widgets. The choosers need their records from setChoices before fill or
 * choose can select anything.
 */
#include "finance/fees/scheduledialog.h"

#include "finance/fees/periodchoosers.h"
#include "kit/datefield.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The validator is a child of the field and goes with it. It limits what is typed, not what
// setText puts in, so the text still has to pass scheduleProblem. Its upper bound fits in an int.
QLineEdit *nairaField(QWidget *parent, const QString &objectName, const QString &placeholder)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    // Whole naira only; a sign cannot be typed, and the check names anything else.
    field->setValidator(new QIntValidator(0, 2000000000, field));
    return field;
}

} // namespace

ScheduleDialog::ScheduleDialog(QWidget *host)
    : FormDialog(host, u"Define School Fee Schedule"_s, u"Save Schedule"_s)
{
    modal()->setObjectName(u"scheduleDialog"_s);
    saveButton()->setObjectName(u"saveSchedule"_s);
    // Must come before the layout below, which places the boxes it creates.
    m_period = new PeriodChoosers(body(), u"schedule"_s);
    m_amount = nairaField(body(), u"scheduleAmount"_s, u"85000"_s);
    m_lateFees = nairaField(body(), u"scheduleLateFees"_s, u"0"_s);
    m_openDate = new DateField(body());
    m_openDate->setObjectName(u"scheduleOpenDate"_s);
    m_closeDate = new DateField(body());
    m_closeDate->setObjectName(u"scheduleCloseDate"_s);

    fields()->addWidget(FormFields::label(u"Section Division *"_s, body()));
    fields()->addWidget(m_period->section());
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    // The order sets the places: the list fills the grid from left to right, two entries to a row.
    const QList<std::pair<QString, QWidget *>> cells = {
        { u"Session *"_s, m_period->session() }, { u"Term *"_s, m_period->term() },
        { u"Fee Amount (₦) *"_s, m_amount },     { u"Late Penalty (₦)"_s, m_lateFees },
        { u"Opening Date *"_s, m_openDate },     { u"Due Date *"_s, m_closeDate },
    };
    // Each entry takes two grid rows, the label above its field. Entry 3, the late penalty, has
    // its label in row 2 and its field in row 3, both in column 1.
    for (int i = 0; i < cells.size(); ++i) {
        grid->addWidget(FormFields::label(cells.at(i).first, body()), (i / 2) * 2, i % 2);
        grid->addWidget(cells.at(i).second, (i / 2) * 2 + 1, i % 2);
    }
    fields()->addLayout(grid);
}

void ScheduleDialog::setChoices(const QJsonArray &sections, const QJsonArray &sessions,
                                const QJsonArray &terms, const QString &preferredSession,
                                const QString &preferredTerm)
{
    m_period->setChoices(sections, sessions, terms, preferredSession, preferredTerm);
}

QComboBox *ScheduleDialog::sectionChooser() const
{
    return m_period->section();
}

QComboBox *ScheduleDialog::sessionChooser() const
{
    return m_period->session();
}

QComboBox *ScheduleDialog::termChooser() const
{
    return m_period->term();
}

FeesRules::ScheduleForm ScheduleDialog::values() const
{
    // Filled by position, so the order must follow the members of ScheduleForm; the ids and
    // amounts are all texts, and a swap among them would still compile. The amounts are passed as
    // typed, unconverted.
    return { m_period->sectionId(), m_period->sessionId(), m_period->termId(), m_amount->text(),
             m_lateFees->text(),    m_openDate->date(),    m_closeDate->date() };
}

void ScheduleDialog::fill(const FeesRules::ScheduleForm &form)
{
    // Selects among the records already in the boxes and loads none, so the lists must be set
    // beforehand.
    choose(form.sectionId, form.sessionId, form.termId);
    m_amount->setText(form.amount);
    m_lateFees->setText(form.lateFees);
    // A date missing from the form is handed on as none, replacing the date of an earlier
    // schedule.
    m_openDate->setDate(form.openDate);
    m_closeDate->setDate(form.closeDate);
}

void ScheduleDialog::choose(const QString &sectionId, const QString &sessionId, const QString &termId)
{
    m_period->choose(sectionId, sessionId, termId);
}

QString ScheduleDialog::problem()
{
    // Reads the widgets afresh on each call, so the answer fits what is on screen now; an empty
    // text means that no problem was found.
    return FeesRules::scheduleProblem(values());
}

void ScheduleDialog::clearFields()
{
    m_amount->clear();
    m_lateFees->clear();
}
