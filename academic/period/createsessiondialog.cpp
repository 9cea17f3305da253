#include "academic/period/createsessiondialog.h"

#include "academic/period/academicperiodrules.h"
#include "academic/period/dialogform.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/modaldialog.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CreateSessionDialog::CreateSessionDialog(QWidget *host)
    : QObject(host)
    , m_modal(new ModalDialog(host, u"Add Academic Session"_s))
{
    m_modal->setObjectName(u"createSessionDialog"_s);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_title = new QLineEdit(body);
    m_title->setObjectName(u"sessionTitle"_s);
    m_title->setPlaceholderText(u"e.g. 2025/2026"_s);
    auto *hint = new QLabel(u"Format: YYYY/YYYY, e.g. 2025/2026"_s, body);
    hint->setObjectName(u"mutedText"_s);
    layout->addWidget(DialogForm::fieldLabel(u"Session Title *"_s, body));
    layout->addWidget(m_title);
    layout->addWidget(hint);

    m_open = DialogForm::dateField(body);
    m_open->setObjectName(u"sessionStart"_s);
    m_close = DialogForm::dateField(body);
    m_close->setObjectName(u"sessionEnd"_s);
    auto *dates = new QGridLayout;
    dates->setHorizontalSpacing(12);
    dates->setVerticalSpacing(6);
    dates->addWidget(DialogForm::fieldLabel(u"Start Date *"_s, body), 0, 0);
    dates->addWidget(DialogForm::fieldLabel(u"End Date *"_s, body), 0, 1);
    dates->addWidget(m_open, 1, 0);
    dates->addWidget(m_close, 1, 1);
    layout->addSpacing(6);
    layout->addLayout(dates);
    m_error = DialogForm::errorLine(body);
    layout->addWidget(m_error);
    m_modal->setBody(body);

    QPushButton *cancel = Buttons::secondary(u"Cancel"_s);
    m_save = Buttons::primary(u"Save Session"_s);
    m_save->setObjectName(u"saveSession"_s);
    m_spinner = new ButtonSpinner(m_save);
    m_modal->addFooterWidget(cancel);
    m_modal->addFooterWidget(m_save);
    connect(cancel, &QPushButton::clicked, m_modal, &ModalDialog::closeRequested);
    connect(m_modal, &ModalDialog::closeRequested, m_modal, &QWidget::hide);
    connect(m_save, &QPushButton::clicked, this, &CreateSessionDialog::onSaveClicked);
    connect(m_title, &QLineEdit::returnPressed, this, &CreateSessionDialog::onSaveClicked);
}

CreateSessionDialog::~CreateSessionDialog()
{
    // The panel lives on the window, which outlives the screen.
    delete m_modal;
}

void CreateSessionDialog::open()
{
    showError({});
    m_modal->open();
}

bool CreateSessionDialog::isOpen() const
{
    return m_modal && m_modal->isOpen();
}

void CreateSessionDialog::setSaving(bool saving)
{
    if (saving)
        m_spinner->start(u"Saving..."_s);
    else
        m_spinner->stop();
}

void CreateSessionDialog::showError(const QString &message)
{
    DialogForm::showError(m_error, message);
}

void CreateSessionDialog::closeAndClear()
{
    m_modal->hide();
    m_title->clear();
    DialogForm::clearDate(m_open);
    DialogForm::clearDate(m_close);
    showError({});
}

void CreateSessionDialog::onSaveClicked()
{
    if (m_spinner->isRunning())
        return;
    const std::optional<QDate> open = DialogForm::dateOf(m_open);
    const std::optional<QDate> close = DialogForm::dateOf(m_close);
    const QString problem = AcademicPeriodRules::sessionFormProblem(m_title->text(), open, close);
    m_title->setProperty("invalid",
                         !AcademicPeriodRules::isSessionTitle(m_title->text()) && !problem.isEmpty());
    m_title->style()->polish(m_title);
    showError(problem);
    if (problem.isEmpty())
        Q_EMIT saveRequested(m_title->text().trimmed(), *open, *close);
}
