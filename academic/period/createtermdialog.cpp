/*
 * Lets the user pick a term, a session and two dates, with the choices kept as item data behind
 * the visible texts. The session list can be rebuilt at any time through setSessions(), which
 * carries the current choice over by its data. When fill() is used together with a fresh list, its
 * order matters: a session it adds by itself lasts only until the next rebuild, unless the new
 * list holds it too.
 */
#include "academic/period/createtermdialog.h"

#include "academic/period/academicperiodrules.h"
#include "kit/datefield.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/waitingchoices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CreateTermDialog::CreateTermDialog(QWidget *host)
    : FormDialog(host, u"Add Academic Term"_s, u"Save Term"_s)
{
    modal()->setObjectName(u"createTermDialog"_s);
    saveButton()->setObjectName(u"saveTerm"_s);
    m_term = new QComboBox(body());
    m_term->setObjectName(u"termName"_s);
    // The second argument is what term() returns and what fill() looks up; the first is only
    // shown.
    m_term->addItem(u"First Term"_s, u"1st"_s);
    m_term->addItem(u"Second Term"_s, u"2nd"_s);
    m_term->addItem(u"Third Term"_s, u"3rd"_s);
    m_session = new QComboBox(body());
    m_session->setObjectName(u"termSession"_s);
    // Gives the box its placeholder from the start, so session() returns an empty string until
    // something is chosen.
    setSessions({}, {});
    m_start = new DateField(body());
    m_start->setObjectName(u"termStart"_s);
    m_end = new DateField(body());
    m_end->setObjectName(u"termEnd"_s);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->addWidget(FormFields::label(u"Term Name *"_s, body()), 0, 0);
    grid->addWidget(FormFields::label(u"Academic Session *"_s, body()), 0, 1);
    grid->addWidget(m_term, 1, 0);
    grid->addWidget(m_session, 1, 1);
    // Row 2 holds no widgets and only separates the two label-and-field pairs.
    grid->setRowMinimumHeight(2, 6);
    grid->addWidget(FormFields::label(u"Open / Resumption *"_s, body()), 3, 0);
    grid->addWidget(FormFields::label(u"Vacation Date *"_s, body()), 3, 1);
    grid->addWidget(m_start, 4, 0);
    grid->addWidget(m_end, 4, 1);
    fields()->addLayout(grid);
}

void CreateTermDialog::setSessions(const QStringList &names, const QString &preferred,
                                   const QList<WaitingRow> &waiting)
{
    // Read before clear(), which would lose the choice.
    const QString chosen = m_session->currentData().toString();
    m_session->clear();
    m_session->addItem(u"Select a session"_s, QString());
    // The placeholder is shown but cannot be picked from the list. It stays at index 0 with empty
    // data, which the selection below relies on.
    if (auto *model = qobject_cast<QStandardItemModel *>(m_session->model()))
        model->item(0)->setEnabled(false);
    for (const QString &name : names)
        m_session->addItem(name, name);
    WaitingChoices::addTo(m_session, waiting);
    // An existing choice wins over the preferred session. If that choice is not in the new list,
    // the box falls back to the placeholder and the preferred one is not tried. For example, with
    // nothing chosen, "2025/2026" preferred and the names "2024/2025" and "2025/2026", findData
    // gives 2 and that item is selected.
    const QString wanted = chosen.isEmpty() ? preferred : chosen;
    const int index = wanted.isEmpty() ? -1 : m_session->findData(wanted);
    m_session->setCurrentIndex(index > 0 ? index : 0);
}

void CreateTermDialog::fill(const QString &term, const QString &session, const std::optional<QDate> &start,
                            const std::optional<QDate> &end)
{
    // findData gives -1 for an unknown term, which becomes 0, the first term.
    m_term->setCurrentIndex(std::max(0, m_term->findData(term)));
    if (!session.isEmpty() && !WaitingChoices::choose(m_session, session)) {
        // Its session may not be among those loaded yet: it is offered all the same.
        m_session->addItem(session, session);
        m_session->setCurrentIndex(m_session->count() - 1);
    }
    if (start)
        m_start->setDate(*start);
    if (end)
        m_end->setDate(*end);
}

QString CreateTermDialog::term() const
{
    return m_term->currentData().toString();
}

QString CreateTermDialog::session() const
{
    return m_session->currentData().toString();
}

QDate CreateTermDialog::start() const
{
    return m_start->date().value_or(QDate());
}

QDate CreateTermDialog::end() const
{
    return m_end->date().value_or(QDate());
}

QString CreateTermDialog::problem()
{
    // session() is empty while the placeholder is selected, so the rules see an unchosen session
    // as an empty string.
    return AcademicPeriodRules::termFormProblem(session(), m_start->date(), m_end->date());
}

void CreateTermDialog::clearFields()
{
    // The two boxes are left alone, so a later setSessions() still finds the session chosen
    // before.
    m_start->clear();
    m_end->clear();
}
