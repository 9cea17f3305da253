/*
 * Builds the sign-in form and ties it to the session store. A submit checks the input locally,
 * marks the first bad field or starts the login, and then leaves the outcome to the store: its
 * loading signal drives the spinner and its error signal the notice. The screen keeps no copy of
 * the session state, so refreshNotices and onLoadingChanged can be called at any time to bring the
 * widgets in line. Both stores are held by reference and must outlive the screen.
 */
#include "core/views/signinscreen.h"

#include "assets/assets.h"
#include "core/authstore.h"
#include "core/networkstatus.h"
#include "core/views/authcard.h"
#include "core/views/authnotice.h"
#include "core/views/formfield.h"
#include "core/views/signinrules.h"
#include "core/views/viewslogging.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/crisppixmaplabel.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The pictures here are drawn at build time (see Assets::drawn), at the sizes shown.
const QSize editIconSize(16, 16);
const QSize buttonIconSize(16, 16);
const QSize footerIconSize(14, 14);

QLineEdit *makeEdit(const QString &icon, const QString &placeholder, QLineEdit::EchoMode mode)
{
    auto *edit = new QLineEdit;
    edit->addAction(Assets::drawnIcon(icon, editIconSize), QLineEdit::LeadingPosition);
    edit->setPlaceholderText(placeholder);
    edit->setEchoMode(mode);
    return edit;
}

// Headings and the footer share this centred, wrapping label; the object name tells them apart.
QLabel *makeLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

void logFailedAttempt(const QString &message)
{
    qCInfo(lcViews).noquote() << "Login attempt failed:" << message;
}

// Sends the sign-in and reports a refusal in the log; the screen shows the
// store's error, so nothing else needs the outcome.
QCoro::Task<> signIn(AuthStore &auth, QString email, QString password)
{
    // The strings are parameters by value, so they live in the coroutine frame and can be moved
    // into the call. Only the store is referred to, not the screen, so the screen may be replaced
    // while the request is running; the store itself has to stay alive until it ends.
    const AuthStore::LoginResult result = co_await auth.login(std::move(email), std::move(password));
    if (!result)
        logFailedAttempt(result.error().message);
}

} // namespace

SignInScreen::SignInScreen(AuthStore &auth, NetworkStatus &network, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_network(network)
{
    auto *frame = new AuthCard(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    QVBoxLayout *card = frame->cardLayout();

    card->addWidget(makeLabel(QStringLiteral("School Login"), "authHeading", this));
    card->addWidget(makeLabel(QStringLiteral("Sign in with your staff, principal, or director credentials"),
                              "authSubheading", this));

    // Both notices are created without a text; refreshNotices fills them at the end of the
    // constructor.
    m_offlineNotice = new AuthNotice(AuthNotice::Tone::Offline, QStringLiteral("wifi-off"), this);
    m_errorNotice = new AuthNotice(AuthNotice::Tone::Error, QStringLiteral("alert-circle"), this);
    card->addWidget(m_offlineNotice);
    card->addWidget(m_errorNotice);

    m_email = new FormField(
        QStringLiteral("Staff Email Address"),
        makeEdit(QStringLiteral("mail"), QStringLiteral("teacher@yourschool.edu.ng"), QLineEdit::Normal),
        this);
    // The placeholder is twelve bullet characters, which look like a hidden password.
    m_password = new FormField(
        QStringLiteral("Password"),
        makeEdit(QStringLiteral("lock"), QString(12, QChar(0x2022)), QLineEdit::Password), this);
    m_showPassword = Buttons::secondary(QStringLiteral("Show"), this);
    m_showPassword->setProperty("variant", QStringLiteral("link"));
    // Without focus of its own, the button leaves the cursor in the password field when clicked,
    // and Tab passes it by.
    m_showPassword->setFocusPolicy(Qt::NoFocus);
    m_password->addLabelAction(m_showPassword);
    card->addWidget(m_email);
    card->addWidget(m_password);

    m_submit = Buttons::primary(QStringLiteral("Sign In to School"), this);
    m_submit->setIcon(Assets::drawnIcon(QStringLiteral("arrow-right"), buttonIconSize));
    m_submit->setLayoutDirection(Qt::RightToLeft); // the arrow follows the words
    m_submit->setMinimumHeight(44);
    m_submitSpinner = new ButtonSpinner(m_submit);
    m_demo = Buttons::secondary(QStringLiteral("Explore Dashboard as School Director (Offline Demo)"), this);
    m_demo->setObjectName(QStringLiteral("demoButton"));
    m_demo->setMinimumHeight(40);
    card->addSpacing(4);
    card->addWidget(m_submit);
    card->addWidget(m_demo);

    // Equal stretches on both sides keep the shield and its text together in the middle.
    auto *footer = new QHBoxLayout;
    footer->addStretch();
    // The picture is asked for by pixel ratio through a callback, so no single resolution is fixed
    // here.
    auto *shield = new CrispPixmapLabel(
        [](qreal ratio) { return Assets::drawn(QStringLiteral("shield"), footerIconSize, ratio); }, this);
    footer->addWidget(shield);
    QLabel *footerText
        = makeLabel(QStringLiteral("Encrypted with OS Keyring & Biometric Security"), "authFooter", this);
    // makeLabel turns wrapping on; here the text has to stay on one line beside the shield.
    footerText->setWordWrap(false);
    footer->addWidget(footerText);
    footer->addStretch();
    card->addSpacing(4);
    card->addLayout(footer);

    // Return in either field and the button take the same path, so the checks and the loading
    // guard in onSubmit hold for all three.
    connect(m_email->edit(), &QLineEdit::returnPressed, this, &SignInScreen::onSubmit);
    connect(m_password->edit(), &QLineEdit::returnPressed, this, &SignInScreen::onSubmit);
    connect(m_submit, &QPushButton::clicked, this, &SignInScreen::onSubmit);
    connect(m_showPassword, &QPushButton::clicked, this, &SignInScreen::onShowPasswordClicked);
    connect(m_demo, &QPushButton::clicked, this, [this] { m_auth.demoLogin(); });
    connect(&m_auth, &AuthStore::loadingChanged, this, &SignInScreen::onLoadingChanged);
    connect(&m_auth, &AuthStore::errorChanged, this, &SignInScreen::refreshNotices);
    connect(&m_network, &NetworkStatus::onlineChanged, this, &SignInScreen::refreshNotices);
    // The offline notice follows the network as the screen redraws, also while typing.
    connect(m_email->edit(), &QLineEdit::textEdited, this, &SignInScreen::refreshNotices);
    connect(m_password->edit(), &QLineEdit::textEdited, this, &SignInScreen::refreshNotices);

    // Signals tell only of later changes, so the present state is applied by hand. A screen built
    // while a login is already running would otherwise look idle.
    onLoadingChanged(m_auth.isLoading());
    refreshNotices();
}

void SignInScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshNotices();
    // Each time the screen is shown, typing starts in the address field.
    m_email->edit()->setFocus(Qt::OtherFocusReason);
}

void SignInScreen::onSubmit()
{
    // Return in a field can still arrive during a login; dropping it here prevents a second
    // request beside the first.
    if (m_auth.isLoading())
        return;
    const QString email = m_email->edit()->text();
    const QString password = m_password->edit()->text();
    // Both marks are removed before checking, since the check reports one field only and an old
    // message could otherwise stay on a field that has been put right.
    m_email->clearProblem();
    m_password->clearProblem();
    if (const auto problem = SignInRules::checkSignIn(email, password)) {
        FormField *field = problem->field == SignInRules::Field::Email ? m_email : m_password;
        field->showProblem(problem->message);
        field->edit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Reached only when the local checks pass, so a form refused above leaves the store's last
    // error in place.
    m_auth.clearError();
    // The address goes out in the trimmed form that was checked, the password exactly as typed.
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without its handle.
    signIn(m_auth, email.trimmed(), password);
}

void SignInScreen::onShowPasswordClicked()
{
    // The state before the click: if the text was readable it is hidden now, and the button then
    // offers "Show" again.
    const bool showing = m_password->edit()->echoMode() == QLineEdit::Normal;
    m_password->edit()->setEchoMode(showing ? QLineEdit::Password : QLineEdit::Normal);
    m_showPassword->setText(showing ? QStringLiteral("Show") : QStringLiteral("Hide"));
}

void SignInScreen::onLoadingChanged(bool loading)
{
    if (loading)
        m_submitSpinner->start(QStringLiteral("Authenticating..."));
    else
        m_submitSpinner->stop();
    // The demo would change the session under a running login, so it is unavailable until loading
    // ends.
    m_demo->setEnabled(!loading);
}

void SignInScreen::refreshNotices()
{
    // An empty text stands for "nothing to report", here and for the error below.
    m_offlineNotice->setText(
        m_network.isOnline()
            ? QString()
            : QStringLiteral(
                "<b>Offline:</b> Internet connection is currently unavailable. Existing sessions "
                "stored in Keychain will resume automatically once connected."));
    // The offline text above uses markup, while the store's error is plain text; escaping keeps a
    // "<" in it from being read as a tag.
    m_errorNotice->setText(m_auth.error().value_or(QString()).toHtmlEscaped());
}
