/*
 * Asks for the temporary password and a new one typed twice, and sends them through the auth
 * store. onSubmit() checks the fields in order, starts the spinner and hands copies to save(),
 * which waits for the reply and shows a failure under the fields. The spinner also serves as the
 * "busy" flag, so it must start before save() and stop after the reply. Success shows nothing
 * here; signing out goes through a confirmation first.
 */
#include "core/views/passwordupdatescreen.h"

#include "assets/assets.h"
#include "core/authstore.h"
#include "core/views/authcard.h"
#include "core/views/formfield.h"
#include "core/views/signinrules.h"
#include "core/views/signoutconfirmation.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"

#include <QCoroTask>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

FormField *makePasswordField(const QString &label, QWidget *parent)
{
    // Created without a parent; the FormField constructor adopts it.
    auto *edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    edit->addAction(QIcon(Assets::icon(QStringLiteral("lock"))), QLineEdit::LeadingPosition);
    return new FormField(label, edit, parent);
}

// A failure without a reply means the server was not reached. Otherwise the server's own message
// is used, and a missing or non-text "message" becomes an empty string and so gets the general
// sentence.
QString updateFailureText(const ApiFailure &failure)
{
    if (!failure.reply)
        return QStringLiteral("You need an internet connection to set your password.");
    const QString message = failure.reply->data.toObject().value(QLatin1String("message")).toString();
    return message.isEmpty() ? QStringLiteral("Could not update your password.") : message;
}

} // namespace

PasswordUpdateScreen::PasswordUpdateScreen(AuthStore &auth, MutationQueue &queue, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_queue(queue)
{
    auto *frame = new AuthCard(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    QVBoxLayout *card = frame->cardLayout();

    auto *key = new QLabel(this);
    key->setPixmap(QIcon(Assets::icon(QStringLiteral("key"))).pixmap(30, 30));
    key->setAlignment(Qt::AlignCenter);
    auto *heading = new QLabel(QStringLiteral("Choose your own password"), this);
    heading->setObjectName(QStringLiteral("authHeading"));
    heading->setAlignment(Qt::AlignCenter);
    m_greeting = new QLabel(this);
    m_greeting->setObjectName(QStringLiteral("authSubheading"));
    m_greeting->setAlignment(Qt::AlignCenter);
    m_greeting->setWordWrap(true);
    card->addWidget(key);
    card->addWidget(heading);
    card->addWidget(m_greeting);

    m_temporary = makePasswordField(QStringLiteral("Temporary password"), this);
    m_newPassword = makePasswordField(QStringLiteral("New password"), this);
    m_confirmation = makePasswordField(QStringLiteral("Confirm new password"), this);
    for (FormField *field : { m_temporary, m_newPassword, m_confirmation }) {
        card->addWidget(field);
        connect(field->edit(), &QLineEdit::returnPressed, this, &PasswordUpdateScreen::onSubmit);
    }

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("fieldProblem"));
    m_error->setWordWrap(true);
    m_error->setVisible(false);
    card->addWidget(m_error);

    m_save = Buttons::primary(QStringLiteral("Save password and continue"), this);
    m_save->setMinimumHeight(44);
    m_saveSpinner = new ButtonSpinner(m_save);
    m_signOut = Buttons::secondary(QStringLiteral("Sign out"), this);
    m_signOut->setIcon(QIcon(Assets::icon(QStringLiteral("log-out"))));
    card->addWidget(m_save);
    card->addWidget(m_signOut);

    connect(m_save, &QPushButton::clicked, this, &PasswordUpdateScreen::onSubmit);
    connect(m_signOut, &QPushButton::clicked, this, &PasswordUpdateScreen::onSignOutClicked);
    connect(&m_auth, &AuthStore::userChanged, this, &PasswordUpdateScreen::refreshGreeting);
    // The signal covers later changes of the user; this call fills in the one already present.
    refreshGreeting();
}

void PasswordUpdateScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_temporary->edit()->setFocus(Qt::OtherFocusReason);
}

QString PasswordUpdateScreen::errorText() const
{
    return m_error->text();
}

void PasswordUpdateScreen::refreshGreeting()
{
    // There may be no user, for example after signing out, and the greeting line is then built
    // from an empty name.
    const QString name = m_auth.user() ? m_auth.user()->value(QLatin1String("name")).toString() : QString();
    m_greeting->setText(SignInRules::temporaryPasswordLine(name));
}

void PasswordUpdateScreen::setError(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

void PasswordUpdateScreen::onSubmit()
{
    // Enter in a field arrives here as well as a click on the button, so this check keeps a second
    // request from starting while one is running.
    if (m_saveSpinner->isRunning())
        return;
    setError({});
    for (FormField *field : { m_temporary, m_newPassword, m_confirmation }) {
        field->clearProblem();
        // Stops at the first empty field and moves the focus there: with the first two filled and
        // the confirmation empty, the message appears under the confirmation. The texts are not
        // trimmed, so a single space counts as filled.
        if (field->edit()->text().isEmpty()) {
            field->showProblem(QStringLiteral("Please fill out this field."));
            field->edit()->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    const QString temporary = m_temporary->edit()->text();
    const QString newPassword = m_newPassword->edit()->text();
    if (const auto problem
        = SignInRules::checkNewPassword(temporary, newPassword, m_confirmation->edit()->text())) {
        setError(*problem);
        return;
    }
    m_saveSpinner->start(QStringLiteral("Save password and continue"));
    // The coroutine runs at once up to its first wait and carries on after the returned task is
    // dropped.
    save(temporary, newPassword);
}

// Takes the passwords by value because the coroutine outlives the call; references to the caller's
// strings would dangle after the first wait.
QCoro::Task<> PasswordUpdateScreen::save(QString temporary, QString newPassword)
{
    QPointer<PasswordUpdateScreen> self(this);
    const ApiResult result
        = co_await m_auth.completePasswordUpdate(std::move(temporary), std::move(newPassword));
    // The screen may be destroyed during the wait, and then no member can be touched.
    if (!self)
        co_return;
    if (!result)
        setError(updateFailureText(result.error()));
    // Reached after success and failure alike; without it onSubmit() would ignore every later
    // attempt.
    m_saveSpinner->stop();
}

void PasswordUpdateScreen::onSignOutClicked()
{
    if (SignOutConfirmation::confirm(this, m_queue))
        m_auth.logout();
}
