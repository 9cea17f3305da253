/*
 * Runs the shared life of a form inside a modal panel: open, edit, check, submit, close. A click
 * on Save looks for an unreadable date, then asks the subclass's problem(), and only an empty
 * answer emits submitted(). Whoever handles that signal drives setSaving(), showError() or
 * showRefusal(), and closeAndClear(). The spinner's running state doubles as the saving flag,
 * which blocks a second submit and keeps edits from clearing the problem line.
 */
#include "kit/formdialog.h"

#include "core/errortext.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/datefield.h"
#include "kit/modaldialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// m_error is built with m_body as its parent, so m_body must stay declared ahead of it in the
// header: members are initialised in declaration order.
FormDialog::FormDialog(QWidget *host, const QString &title, const QString &saveText, bool wide)
    : QObject(host)
    , m_modal(new ModalDialog(host, title, wide))
    , m_body(new QWidget)
    , m_fields(new QVBoxLayout)
    , m_error(new QLabel(m_body))
{
    // The fields get a nested layout of their own, so a row a subclass appends to it later still
    // lands above the problem line.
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
    // Return reaches Save through this call: ModalDialog is not a QDialog, so setDefault() alone
    // would not make the key click it.
    m_modal->setDefaultButton(m_save);
    m_spinner = new ButtonSpinner(m_save);
    m_modal->addFooterWidget(cancel);
    m_modal->addFooterWidget(m_save);
    connect(cancel, &QPushButton::clicked, m_modal, &ModalDialog::closeRequested);
    // A form left by Cancel starts clean the next time.
    connect(m_modal, &ModalDialog::closeRequested, this, &FormDialog::closeAndClear);
    connect(m_save, &QPushButton::clicked, this, &FormDialog::onSaveClicked);
}

FormDialog::~FormDialog()
{
    // The window may have destroyed the panel first; the QPointer is then null and the delete does
    // nothing.
    delete m_modal;
}

void FormDialog::open()
{
    showError({});
    watchFields();
    m_modal->open();
    // The first field, not the panel's title: the user starts typing at once.
    const QList<QWidget *> fields = m_body->findChildren<QWidget *>();
    // Runs after the modal's open(), which sets a focus of its own that this one replaces. Labels
    // and click-only widgets fail the mask: Qt::ClickFocus is 2 and Qt::TabFocus is 1, so the AND
    // gives 0, while Qt::StrongFocus (11) passes.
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

void FormDialog::setSaving(bool saving, const QString &busyText)
{
    if (saving)
        m_spinner->start(busyText);
    else
        m_spinner->stop();
}

bool FormDialog::isSaving() const
{
    return m_spinner->isRunning();
}

void FormDialog::showError(const QString &message)
{
    // The line keeps its place, so the dialog does not change size under the user; below a
    // long form the body scrolls to it.
    m_error->setText(message);
    // Clearing the line must not scroll, or the form would move while the user types.
    if (!message.isEmpty())
        m_modal->ensureVisible(m_error);
}

void FormDialog::showRefusal(const ApiFailure &failure, const QString &fallback)
{
    showError(errorText(failure, fallback));
}

QString FormDialog::error() const
{
    return m_error->text();
}

void FormDialog::closeAndClear()
{
    // Hidden before clearing: textChanged and toggled also fire for changes made in code, and
    // onFieldEdited() ignores them once the modal is closed.
    m_modal->hide();
    clearFields();
    showError({});
}

// Qt::UniqueConnection works only with member function slots, so these cannot become lambdas;
// without it each opening would add another call per edit.
void FormDialog::watchFields()
{
    // Unique connections: fields a dialog adds later are watched from its next opening.
    for (auto *field : m_body->findChildren<QLineEdit *>())
        connect(field, &QLineEdit::textEdited, this, &FormDialog::onFieldEdited, Qt::UniqueConnection);
    for (auto *field : m_body->findChildren<QComboBox *>())
        connect(field, &QComboBox::activated, this, &FormDialog::onFieldEdited, Qt::UniqueConnection);
    for (auto *field : m_body->findChildren<DateField *>())
        connect(field, &DateField::edited, this, &FormDialog::onFieldEdited, Qt::UniqueConnection);
    for (auto *field : m_body->findChildren<QPlainTextEdit *>())
        connect(field, &QPlainTextEdit::textChanged, this, &FormDialog::onFieldEdited, Qt::UniqueConnection);
    for (auto *field : m_body->findChildren<QTextEdit *>())
        connect(field, &QTextEdit::textChanged, this, &FormDialog::onFieldEdited, Qt::UniqueConnection);
    for (auto *field : m_body->findChildren<QAbstractButton *>())
        connect(field, &QAbstractButton::toggled, this, &FormDialog::onFieldEdited, Qt::UniqueConnection);
}

void FormDialog::onFieldEdited()
{
    if (!m_modal->isOpen() || isSaving())
        return;
    showError({});
    // One edit removes the mark from each marked field, not just the one edited. The search is
    // recursive, so it also reaches the editor inside a DateField.
    for (QWidget *field : m_body->findChildren<QWidget *>()) {
        if (field->property("invalid").toBool())
            markInvalid(field, false);
    }
}

QString FormDialog::unreadableDate()
{
    for (DateField *field : m_body->findChildren<DateField *>()) {
        if (field->isUnreadable()) {
            markInvalid(field->editor(), true);
            field->setFocus(Qt::OtherFocusReason);
            return field->unreadableText();
        }
    }
    return {};
}

void FormDialog::markInvalid(QWidget *field, bool invalid)
{
    field->setProperty("invalid", invalid);
    // A style sheet rule that selects on a property is not applied again when the property
    // changes; polishing makes the new look show.
    field->style()->polish(field);
}

void FormDialog::onSaveClicked()
{
    if (isSaving())
        return;
    // A date the field could not read is named before the form's own check, which
    // would otherwise call it missing.
    QString found = unreadableDate();
    if (found.isEmpty())
        found = problem();
    // Called with an empty text too, so an earlier problem is gone before submitted() goes out.
    showError(found);
    if (found.isEmpty())
        Q_EMIT submitted();
}
