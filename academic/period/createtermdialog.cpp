#include "academic/period/createtermdialog.h"

#include "academic/period/academicperiodrules.h"
#include "academic/period/dialogform.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/modaldialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CreateTermDialog::CreateTermDialog(QWidget *host)
    : QObject(host)
    , m_modal(new ModalDialog(host, u"Add Academic Term"_s))
{
    m_modal->setObjectName(u"createTermDialog"_s);
    auto *body = new QWidget;
    auto *layout = new QGridLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(6);

    m_term = new QComboBox(body);
    m_term->setObjectName(u"termName"_s);
    m_term->addItem(u"First Term"_s, u"1st"_s);
    m_term->addItem(u"Second Term"_s, u"2nd"_s);
    m_term->addItem(u"Third Term"_s, u"3rd"_s);
    m_session = new QComboBox(body);
    m_session->setObjectName(u"termSession"_s);
    setSessions({}, {});
    m_open = DialogForm::dateField(body);
    m_open->setObjectName(u"termStart"_s);
    m_close = DialogForm::dateField(body);
    m_close->setObjectName(u"termEnd"_s);

    layout->addWidget(DialogForm::fieldLabel(u"Term Name *"_s, body), 0, 0);
    layout->addWidget(DialogForm::fieldLabel(u"Academic Session *"_s, body), 0, 1);
    layout->addWidget(m_term, 1, 0);
    layout->addWidget(m_session, 1, 1);
    layout->setRowMinimumHeight(2, 6);
    layout->addWidget(DialogForm::fieldLabel(u"Open / Resumption *"_s, body), 3, 0);
    layout->addWidget(DialogForm::fieldLabel(u"Vacation Date *"_s, body), 3, 1);
    layout->addWidget(m_open, 4, 0);
    layout->addWidget(m_close, 4, 1);
    m_error = DialogForm::errorLine(body);
    layout->addWidget(m_error, 5, 0, 1, 2);
    m_modal->setBody(body);

    QPushButton *cancel = Buttons::secondary(u"Cancel"_s);
    m_save = Buttons::primary(u"Save Term"_s);
    m_save->setObjectName(u"saveTerm"_s);
    m_spinner = new ButtonSpinner(m_save);
    m_modal->addFooterWidget(cancel);
    m_modal->addFooterWidget(m_save);
    connect(cancel, &QPushButton::clicked, m_modal, &ModalDialog::closeRequested);
    connect(m_modal, &ModalDialog::closeRequested, m_modal, &QWidget::hide);
    connect(m_save, &QPushButton::clicked, this, &CreateTermDialog::onSaveClicked);
}

CreateTermDialog::~CreateTermDialog()
{
    // The panel lives on the window, which outlives the screen.
    delete m_modal;
}

void CreateTermDialog::setSessions(const QStringList &names, const QString &preferred)
{
    const QString chosen = m_session->currentData().toString();
    m_session->clear();
    m_session->addItem(u"Select a session"_s, QString());
    if (auto *model = qobject_cast<QStandardItemModel *>(m_session->model()))
        model->item(0)->setEnabled(false);
    for (const QString &name : names)
        m_session->addItem(name, name);
    const QString wanted = chosen.isEmpty() ? preferred : chosen;
    const int index = wanted.isEmpty() ? -1 : m_session->findData(wanted);
    m_session->setCurrentIndex(index > 0 ? index : 0);
}

void CreateTermDialog::open()
{
    showError({});
    m_modal->open();
}

bool CreateTermDialog::isOpen() const
{
    return m_modal && m_modal->isOpen();
}

void CreateTermDialog::setSaving(bool saving)
{
    if (saving)
        m_spinner->start(u"Saving..."_s);
    else
        m_spinner->stop();
}

void CreateTermDialog::showError(const QString &message)
{
    DialogForm::showError(m_error, message);
}

void CreateTermDialog::closeAndClear()
{
    m_modal->hide();
    DialogForm::clearDate(m_open);
    DialogForm::clearDate(m_close);
    showError({});
}

void CreateTermDialog::onSaveClicked()
{
    if (m_spinner->isRunning())
        return;
    const QString session = m_session->currentData().toString();
    const std::optional<QDate> open = DialogForm::dateOf(m_open);
    const std::optional<QDate> close = DialogForm::dateOf(m_close);
    const QString problem = AcademicPeriodRules::termFormProblem(session, open, close);
    showError(problem);
    if (problem.isEmpty())
        Q_EMIT saveRequested(m_term->currentData().toString(), session, *open, *close);
}
