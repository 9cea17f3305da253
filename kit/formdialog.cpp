#include "kit/formdialog.h"

#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FormDialog::FormDialog(QWidget *host, const QString &title, const QString &saveText, bool wide)
    : QObject(host)
    , m_modal(new ModalDialog(host, title, wide))
    , m_body(new QWidget)
    , m_fields(new QVBoxLayout)
    , m_error(new QLabel(m_body))
{
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_fields->setContentsMargins(0, 0, 0, 0);
    m_fields->setSpacing(6);
    layout->addLayout(m_fields);
    m_error->setObjectName(u"fieldProblem"_s);
    m_error->setWordWrap(true);
    // Plain text: a refusal's message comes from the server.
    m_error->setTextFormat(Qt::PlainText);
    layout->addWidget(m_error);
    m_modal->setBody(m_body);

    QPushButton *cancel = Buttons::secondary(u"Cancel"_s);
    cancel->setObjectName(u"cancelForm"_s);
    m_save = Buttons::primary(saveText);
    m_save->setObjectName(u"saveForm"_s);
    m_save->setDefault(true);
    m_spinner = new ButtonSpinner(m_save);
    m_modal->addFooterWidget(cancel);
    m_modal->addFooterWidget(m_save);
    connect(cancel, &QPushButton::clicked, m_modal, &ModalDialog::closeRequested);
    connect(m_modal, &ModalDialog::closeRequested, m_modal, &QWidget::hide);
    connect(m_save, &QPushButton::clicked, this, &FormDialog::onSaveClicked);
}

FormDialog::~FormDialog()
{
    delete m_modal;
}

void FormDialog::open()
{
    showError({});
    m_modal->open();
    // The first field, not the panel's title: the user starts typing at once.
    const QList<QWidget *> fields = m_body->findChildren<QWidget *>();
    const auto first = std::find_if(fields.cbegin(), fields.cend(), [](const QWidget *field) {
        return (field->focusPolicy() & Qt::TabFocus) && field->isVisibleTo(field->window());
    });
    if (first != fields.cend())
        (*first)->setFocus(Qt::PopupFocusReason);
}

bool FormDialog::isOpen() const
{
    return m_modal && m_modal->isOpen();
}

void FormDialog::setSaving(bool saving)
{
    if (saving)
        m_spinner->start(u"Saving..."_s);
    else
        m_spinner->stop();
}

bool FormDialog::isSaving() const
{
    return m_spinner->isRunning();
}

void FormDialog::showError(const QString &message)
{
    // The line keeps its place, so the dialog does not change size under the user.
    m_error->setText(message);
}

QString FormDialog::error() const
{
    return m_error->text();
}

void FormDialog::closeAndClear()
{
    m_modal->hide();
    clearFields();
    showError({});
}

void FormDialog::submitOnReturn(QLineEdit *field)
{
    connect(field, &QLineEdit::returnPressed, this, &FormDialog::onSaveClicked);
}

void FormDialog::markInvalid(QWidget *field, bool invalid)
{
    field->setProperty("invalid", invalid);
    field->style()->polish(field);
}

void FormDialog::onSaveClicked()
{
    if (isSaving())
        return;
    const QString found = problem();
    showError(found);
    if (found.isEmpty())
        Q_EMIT submitted();
}
