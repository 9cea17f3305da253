#include "finance/fees/scheduledialog.h"

#include "kit/datefield.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/recordchooser.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *nairaField(QWidget *parent, const QString &objectName, const QString &placeholder)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    // Whole naira only; a sign cannot be typed, and the check names anything else.
    field->setValidator(new QIntValidator(0, 2000000000, field));
    return field;
}

void refill(QComboBox *chooser, const QString &prompt, const QJsonArray &records, const char *field,
            const QString &preferred)
{
    const QString kept = RecordChooser::chosenId(chooser);
    RecordChooser::fill(
        chooser, prompt, records,
        [field](const QJsonObject &record) { return record.value(QLatin1String(field)).toString(); },
        kept.isEmpty() ? preferred : kept);
}

} // namespace

ScheduleDialog::ScheduleDialog(QWidget *host)
    : FormDialog(host, u"Define School Fee Schedule"_s, u"Save Schedule"_s)
{
    modal()->setObjectName(u"scheduleDialog"_s);
    saveButton()->setObjectName(u"saveSchedule"_s);
    m_section = new QComboBox(body());
    m_section->setObjectName(u"scheduleSection"_s);
    m_session = new QComboBox(body());
    m_session->setObjectName(u"scheduleSession"_s);
    m_term = new QComboBox(body());
    m_term->setObjectName(u"scheduleTerm"_s);
    m_amount = nairaField(body(), u"scheduleAmount"_s, u"85000"_s);
    m_lateFees = nairaField(body(), u"scheduleLateFees"_s, u"0"_s);
    m_openDate = new DateField(body());
    m_openDate->setObjectName(u"scheduleOpenDate"_s);
    m_closeDate = new DateField(body());
    m_closeDate->setObjectName(u"scheduleCloseDate"_s);

    fields()->addWidget(FormFields::label(u"Section Division *"_s, body()));
    fields()->addWidget(m_section);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    const QList<std::pair<QString, QWidget *>> cells = {
        { u"Session *"_s, m_session },       { u"Term *"_s, m_term },
        { u"Fee Amount (₦) *"_s, m_amount }, { u"Late Penalty (₦)"_s, m_lateFees },
        { u"Opening Date *"_s, m_openDate }, { u"Due Date *"_s, m_closeDate },
    };
    for (int i = 0; i < cells.size(); ++i) {
        grid->addWidget(FormFields::label(cells.at(i).first, body()), (i / 2) * 2, i % 2);
        grid->addWidget(cells.at(i).second, (i / 2) * 2 + 1, i % 2);
    }
    fields()->addLayout(grid);
    RecordChooser::fill(m_section, u"Select section"_s, {}, {}, {});
    RecordChooser::fill(m_session, u"Select session"_s, {}, {}, {});
    RecordChooser::fill(m_term, u"Select term"_s, {}, {}, {});
}

void ScheduleDialog::setChoices(const QJsonArray &sections, const QJsonArray &sessions,
                                const QJsonArray &terms, const QString &preferredSession,
                                const QString &preferredTerm)
{
    const QString firstSection = sections.isEmpty() ? QString() : sections.first()["_id"_L1].toString();
    refill(m_section, u"Select section"_s, sections, "name", firstSection);
    refill(m_session, u"Select session"_s, sessions, "session", preferredSession);
    refill(m_term, u"Select term"_s, terms, "term", preferredTerm);
}

FeesRules::ScheduleForm ScheduleDialog::values() const
{
    return { RecordChooser::chosenId(m_section),
             RecordChooser::chosenId(m_session),
             RecordChooser::chosenId(m_term),
             m_amount->text(),
             m_lateFees->text(),
             m_openDate->date(),
             m_closeDate->date() };
}

void ScheduleDialog::fill(const FeesRules::ScheduleForm &form)
{
    choose(form.sectionId, form.sessionId, form.termId);
    m_amount->setText(form.amount);
    m_lateFees->setText(form.lateFees);
    m_openDate->setDate(form.openDate);
    m_closeDate->setDate(form.closeDate);
}

void ScheduleDialog::choose(const QString &sectionId, const QString &sessionId, const QString &termId)
{
    RecordChooser::choose(m_section, sectionId);
    RecordChooser::choose(m_session, sessionId);
    RecordChooser::choose(m_term, termId);
}

QString ScheduleDialog::problem()
{
    return FeesRules::scheduleProblem(values());
}

void ScheduleDialog::clearFields()
{
    m_amount->clear();
    m_lateFees->clear();
}
