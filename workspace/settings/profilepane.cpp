/*
 * Shows a staff member's profile as read-only text and lets them change their picture and
 * password. The constructor builds three cards and fills them with dashes; showProfile later puts
 * a loaded record in their place through the same fill. The picture and password changes are
 * coroutines that treat their button's enabled state as the busy flag: they return if it is off,
 * switch it off while requests run, and switch it on again whatever the reply. After each wait
 * they check that the pane still exists before touching it.
 */
#include "workspace/settings/profilepane.h"

#include "assets/assets.h"
#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/fileupload.h"
#include "kit/buttons.h"
#include "kit/card.h"
#include "kit/colors.h"
#include "kit/errorbanner.h"
#include "kit/formfields.h"
#include "kit/icontint.h"
#include "kit/picturepreview.h"
#include "workspace/settings/settingslabels.h"
#include "workspace/settings/settingsmessage.h"
#include "workspace/settings/settingsrules.h"

#include <QAction>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString missing = u"—"_s;

// Returns the dash for a missing key, blank text or a value that is not a string: toString gives
// empty text for a JSON number, so a phone number stored as a number would show as a dash.
QString field(const QJsonObject &record, const char *name)
{
    const QString text = record.value(QLatin1String(name)).toString().trimmed();
    return text.isEmpty() ? missing : text;
}

} // namespace

ProfilePane::ProfilePane(ApiClient &api, SettingsMessage &message, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_message(message)
{
    setObjectName(u"profilePane"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_error = new ErrorBanner(this);
    layout->addWidget(m_error);
    layout->addWidget(makeCard());
    layout->addWidget(makeDetails());
    layout->addWidget(makePassword());
    layout->addStretch();
    // Must come after the cards are built, since it writes to their labels, fields and avatar.
    fill({});
}

QWidget *ProfilePane::makeCard()
{
    auto *card = new Card(this);
    auto *layout = new QHBoxLayout;
    static_cast<QVBoxLayout *>(card->layout())->addLayout(layout);
    layout->setSpacing(16);
    auto *avatarColumn = new QVBoxLayout;
    m_avatar = new PicturePreview(IconTint::icon(Assets::icon(u"users"_s), Colors::indigo), 72, card);
    m_avatar->setObjectName(u"profileAvatar"_s);
    m_avatar->setAccessibleName(u"Profile picture"_s);
    avatarColumn->addWidget(m_avatar);
    m_changePicture = Buttons::secondary(u"Change Avatar"_s, card);
    m_changePicture->setObjectName(u"changePicture"_s);
    m_changePicture->setIcon(IconTint::icon(Assets::icon(u"camera"_s), Colors::indigo));
    avatarColumn->addWidget(m_changePicture);
    avatarColumn->addStretch();
    layout->addLayout(avatarColumn);

    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    m_name = new QLabel(card);
    m_name->setObjectName(u"profileName"_s);
    // A QLabel left to itself guesses the format and would render tags in a name as rich text;
    // plain text shows the characters as they are. The role and contact labels are set the same
    // way.
    m_name->setTextFormat(Qt::PlainText);
    m_role = new QLabel(card);
    m_role->setObjectName(u"profileRole"_s);
    m_role->setTextFormat(Qt::PlainText);
    m_contact = new QLabel(card);
    m_contact->setTextFormat(Qt::PlainText);
    m_contact->setObjectName(u"settingsMuted"_s);
    text->addWidget(m_name);
    text->addWidget(m_role);
    text->addWidget(m_contact);

    text->addSpacing(8);
    text->addWidget(FormFields::hint(u"Click the camera icon to update your profile picture"_s, card));
    layout->addLayout(text, 1);
    connect(m_changePicture, &QPushButton::clicked, this, &ProfilePane::choosePicture);
    return card;
}

QWidget *ProfilePane::makeDetails()
{
    auto *card = new Card(this);
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    layout->addWidget(SettingsLabels::heading(u"Basic Information"_s, card));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    // The order must match the keys in fill, which pairs the two lists by index.
    const QStringList labels { u"First Name"_s,    u"Last Name"_s,    u"Other Name"_s,
                               u"Email Address"_s, u"Phone Number"_s, u"Gender"_s };
    for (qsizetype index = 0; index < labels.size(); ++index) {
        auto *value = new QLineEdit(card);
        value->setReadOnly(true);
        value->setAccessibleName(labels.at(index));
        m_details.append(value);
        // Two fields share a line, and each line takes two grid rows, label above value. Index 3,
        // the email address, gives 3 / 2 * 2 = 2 and column 1, so its label is in row 2 and its
        // field in row 3.
        const int row = int(index / 2) * 2;
        const int column = int(index % 2);
        grid->addWidget(FormFields::label(labels.at(index), card), row, column);
        grid->addWidget(value, row + 1, column);
    }
    layout->addLayout(grid);
    layout->addWidget(FormFields::hint(
        u"This information is read-only and can only be updated by the system administrator."_s, card));
    return card;
}

QLineEdit *ProfilePane::passwordField(const QString &placeholder, const QString &objectName)
{
    // The pane is the parent only until makePassword adds the field to the card's layout, which
    // takes it over.
    auto *field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(placeholder);
    QAction *reveal = field->addAction(IconTint::icon(Assets::icon(u"lock"_s), Colors::muted),
                                       QLineEdit::TrailingPosition);
    reveal->setToolTip(u"Show or hide the password"_s);
    reveal->setCheckable(true);
    // The action is checkable, so each click flips between readable and masked text. It starts
    // unchecked, in line with the masked mode set above.
    connect(reveal, &QAction::toggled, field,
            [field](bool shown) { field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    // Enter in any of the three password fields submits the form. This path does not go through
    // the button, so savePassword itself has to check whether the button is enabled.
    connect(field, &QLineEdit::returnPressed, this, [this] { savePassword(); });
    return field;
}

QWidget *ProfilePane::makePassword()
{
    auto *card = new Card(this);
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    layout->setSpacing(6);
    layout->addWidget(SettingsLabels::heading(u"Update Password"_s, card));
    m_current = passwordField(u"Enter current password"_s, u"currentPassword"_s);
    m_new = passwordField(u"Enter new password (min. %1 chars)"_s.arg(SettingsRules::minPasswordLength),
                          u"newPassword"_s);
    m_confirm = passwordField(u"Repeat new password"_s, u"confirmPassword"_s);
    layout->addWidget(FormFields::label(u"Current Password"_s, card));
    layout->addWidget(m_current);
    layout->addWidget(FormFields::label(u"New Password"_s, card));
    layout->addWidget(m_new);
    layout->addWidget(FormFields::label(u"Confirm New Password"_s, card));
    layout->addWidget(m_confirm);
    m_savePassword = Buttons::primary(u"Update Password"_s, card);
    m_savePassword->setObjectName(u"savePassword"_s);
    layout->addSpacing(8);
    layout->addWidget(m_savePassword, 0, Qt::AlignLeft);
    connect(m_savePassword, &QPushButton::clicked, this, [this] { savePassword(); });
    return card;
}

void ProfilePane::fill(const QJsonObject &profile)
{
    // With one of the two names missing the join leaves a space at one end, and with both missing
    // just a space; trimming removes it, so the empty test below works.
    const QString name
        = QStringList { profile.value("firstName"_L1).toString(), profile.value("surname"_L1).toString() }
              .join(u' ')
              .trimmed();
    m_name->setText(name.isEmpty() ? missing : name);
    m_role->setText(field(profile, "staffType"));
    m_contact->setText(field(profile, "email") + u"  ·  "_s + field(profile, "phoneNumber"));
    // One key for each label in makeDetails, in the same order. The loop runs over m_details, so a
    // label added there without a key here would read past the end of this array.
    const char *names[] = { "firstName", "surname", "otherName", "email", "phoneNumber", "gender" };
    for (qsizetype index = 0; index < m_details.size(); ++index)
        m_details.at(index)->setText(field(profile, names[index]));
    m_avatar->showPictureAt(m_api, profile.value("image"_L1).toString());
}

void ProfilePane::showProfile(const ApiResult &result)
{
    // An empty record is treated as a failed load: fill then resets all the details to dashes, and
    // the picture button is disabled. The password card is not affected.
    const QJsonObject profile = SettingsRules::recordOf(result, { u"staffMember"_s, u"data"_s });
    const bool loaded = !profile.isEmpty();
    m_error->setMessage(loaded ? QString()
                               : SettingsRules::loadError(result, u"Your profile could not be loaded."_s));
    fill(profile);
    m_changePicture->setEnabled(loaded);
}

void ProfilePane::choosePicture()
{
    const QString path = QFileDialog::getOpenFileName(this, u"Choose your picture"_s, {},
                                                      u"Images (*.png *.jpg *.jpeg *.gif)"_s);
    // The path is empty when the dialog is cancelled.
    if (!path.isEmpty())
        changePicture(path);
}

QCoro::Task<> ProfilePane::changePicture(QString path)
{
    QPointer<ProfilePane> self(this);
    // The button is off while a change is running and also when the profile did not load, so this
    // one test covers both.
    if (!m_changePicture->isEnabled())
        co_return;
    m_changePicture->setEnabled(false);
    // The change takes two requests: the file is uploaded first, which yields an address, and then
    // that address is stored in the profile. If the upload fails, the second request is not sent
    // and the profile keeps its picture.
    auto uploading = FileUpload::send(m_api, path, u"Avatar upload failed"_s);
    const Result<QString, QString> address = co_await uploading;
    if (!self)
        co_return;
    if (!address) {
        m_changePicture->setEnabled(true);
        // The upload reports its error as text ready to show, unlike the API result below, which
        // goes through errorText.
        m_message.showError(address.error());
        co_return;
    }
    auto sending
        = m_api.put(u"/staff/upload-profile"_s, QJsonValue(QJsonObject { { u"image"_s, address.value() } }));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    // Done before the result is examined, so success and failure both leave the button usable.
    m_changePicture->setEnabled(true);
    if (!result) {
        m_message.showError(errorText(result.error(), u"Avatar upload failed"_s));
        co_return;
    }
    m_message.showSuccess(u"Profile picture updated successfully"_s);
    // Shows the new picture straight from the uploaded address, without loading the profile again.
    m_avatar->showPictureAt(m_api, address.value());
}

QCoro::Task<> ProfilePane::savePassword()
{
    QPointer<ProfilePane> self(this);
    if (!m_savePassword->isEnabled())
        co_return;
    // Checked before the button is disabled, so a rejected entry leaves the form as it was and
    // sends nothing.
    const QString problem
        = SettingsRules::passwordProblem(m_current->text(), m_new->text(), m_confirm->text());
    if (!problem.isEmpty()) {
        m_message.showError(problem);
        co_return;
    }
    m_savePassword->setEnabled(false);
    m_savePassword->setText(u"Updating..."_s);
    // The passwords go out as typed, without trimming, since spaces may be part of them. The
    // repeated one serves the check above and is not sent.
    auto sending = m_api.put(u"/staff/update-password"_s,
                             QJsonValue(QJsonObject { { u"currentPassword"_s, m_current->text() },
                                                      { u"newPassword"_s, m_new->text() } }));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    m_savePassword->setEnabled(true);
    m_savePassword->setText(u"Update Password"_s);
    // On failure the three fields keep their text, so a mistake can be corrected without typing
    // everything again; they are cleared on success alone.
    if (!result) {
        m_message.showError(errorText(result.error(), u"Failed to update password"_s));
        co_return;
    }
    m_current->clear();
    m_new->clear();
    m_confirm->clear();
    m_message.showSuccess(u"Password updated successfully"_s);
}
