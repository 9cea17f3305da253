/*
 * Collects a title and two optional dates on top of FormDialog. The date fields report an empty
 * choice as no value, which problem() passes on unchanged so that the rules can tell a missing
 * date from a chosen one. The getters flatten that to a plain QDate and are meant for use after
 * the check.
 */
#include "academic/period/createsessiondialog.h"

#include "academic/period/academicperiodrules.h"
#include "kit/datefield.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CreateSessionDialog::CreateSessionDialog(QWidget *host)
    : FormDialog(host, u"Add Academic Session"_s, u"Save Session"_s)
{
    modal()->setObjectName(u"createSessionDialog"_s);
    saveButton()->setObjectName(u"saveSession"_s);
    m_title = new QLineEdit(body());
    m_title->setObjectName(u"sessionTitle"_s);
    m_title->setPlaceholderText(u"e.g. 2025/2026"_s);
    fields()->addWidget(FormFields::label(u"Session Title *"_s, body()));
    fields()->addWidget(m_title);
    fields()->addWidget(FormFields::hint(u"Format: YYYY/YYYY, e.g. 2025/2026"_s, body()));

    m_start = new DateField(body());
    m_start->setObjectName(u"sessionStart"_s);
    m_end = new DateField(body());
    m_end->setObjectName(u"sessionEnd"_s);
    auto *dates = new QGridLayout;
    dates->setHorizontalSpacing(12);
    dates->setVerticalSpacing(6);
    dates->addWidget(FormFields::label(u"Start Date *"_s, body()), 0, 0);
    dates->addWidget(FormFields::label(u"End Date *"_s, body()), 0, 1);
    dates->addWidget(m_start, 1, 0);
    dates->addWidget(m_end, 1, 1);
    fields()->addSpacing(6);
    fields()->addLayout(dates);
}

void CreateSessionDialog::fill(const QString &title, const std::optional<QDate> &start,
                               const std::optional<QDate> &end)
{
    m_title->setText(title);
    // A missing date leaves its field as it was; it does not empty it.
    if (start)
        m_start->setDate(*start);
    if (end)
        m_end->setDate(*end);
}

QString CreateSessionDialog::title() const
{
    return m_title->text().trimmed();
}

QDate CreateSessionDialog::start() const
{
    // An empty field gives a null QDate, for which isValid() is false.
    return m_start->date().value_or(QDate());
}

QDate CreateSessionDialog::end() const
{
    return m_end->date().value_or(QDate());
}

QString CreateSessionDialog::problem()
{
    const QString found
        = AcademicPeriodRules::sessionFormProblem(m_title->text(), m_start->date(), m_end->date());
    // The title is marked only when the form has a problem and the title itself fails its check.
    // With a good title and a missing end date the message is returned but the title stays
    // unmarked, and a mark from an earlier attempt is taken off.
    markInvalid(m_title, !found.isEmpty() && !AcademicPeriodRules::isSessionTitle(m_title->text()));
    return found;
}

void CreateSessionDialog::clearFields()
{
    m_title->clear();
    // Emptying the text does not run problem(), so the mark has to be removed by hand.
    markInvalid(m_title, false);
    m_start->clear();
    m_end->clear();
}
