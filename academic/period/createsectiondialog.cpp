#include "academic/period/createsectiondialog.h"

#include "academic/period/academicperiodrules.h"
#include "academic/period/dialogform.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CreateSectionDialog::CreateSectionDialog(QWidget *host)
    : QObject(host)
    , m_modal(new ModalDialog(host, u"Add School Section"_s))
{
    m_modal->setObjectName(u"createSectionDialog"_s);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_name = new QLineEdit(body);
    m_name->setObjectName(u"sectionName"_s);
    m_name->setPlaceholderText(u"e.g. Senior Secondary School"_s);
    layout->addWidget(DialogForm::fieldLabel(u"Section Name *"_s, body));
    layout->addWidget(m_name);
    m_error = DialogForm::errorLine(body);
    layout->addWidget(m_error);
    m_modal->setBody(body);

    QPushButton *cancel = Buttons::secondary(u"Cancel"_s);
    m_save = Buttons::primary(u"Save Section"_s);
    m_save->setObjectName(u"saveSection"_s);
    m_spinner = new ButtonSpinner(m_save);
    m_modal->addFooterWidget(cancel);
    m_modal->addFooterWidget(m_save);
    connect(cancel, &QPushButton::clicked, m_modal, &ModalDialog::closeRequested);
    connect(m_modal, &ModalDialog::closeRequested, m_modal, &QWidget::hide);
    connect(m_save, &QPushButton::clicked, this, &CreateSectionDialog::onSaveClicked);
    connect(m_name, &QLineEdit::returnPressed, this, &CreateSectionDialog::onSaveClicked);
}

CreateSectionDialog::~CreateSectionDialog()
{
    // The panel lives on the window, which outlives the screen.
    delete m_modal;
}

void CreateSectionDialog::open()
{
    showError({});
    m_modal->open();
}

bool CreateSectionDialog::isOpen() const
{
    return m_modal && m_modal->isOpen();
}

void CreateSectionDialog::setSaving(bool saving)
{
    if (saving)
        m_spinner->start(u"Saving..."_s);
    else
        m_spinner->stop();
}

void CreateSectionDialog::showError(const QString &message)
{
    DialogForm::showError(m_error, message);
}

void CreateSectionDialog::closeAndClear()
{
    m_modal->hide();
    m_name->clear();
    showError({});
}

void CreateSectionDialog::onSaveClicked()
{
    if (m_spinner->isRunning())
        return;
    const QString problem = AcademicPeriodRules::sectionFormProblem(m_name->text());
    showError(problem);
    if (problem.isEmpty())
        Q_EMIT saveRequested(m_name->text().trimmed());
}
