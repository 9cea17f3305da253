/*
 * Builds the school's form as three cards, fills it from a server reply and sends edits back by
 * two routes: one request for the texts, state, area and features, and another for the logo. The
 * form starts disabled; showSchool() fills it and enables it only when the reply holds a record. A
 * feature's code is also the text of its check box, so loading and saving both go by what the box
 * displays. Both saves are coroutines started by a button, and each checks after every wait that
 * the pane still exists before touching a widget.
 */
#include "workspace/settings/schoolinfopane.h"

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
#include "kit/plainlabel.h"
#include "workspace/settings/nigerianstates.h"
#include "workspace/settings/settingslabels.h"
#include "workspace/settings/settingsmessage.h"
#include "workspace/settings/settingsrules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// These strings are sent to the server as they stand and also label the boxes, so changing one
// changes what is matched on load and sent on save. The list is built on the first call and shared
// after that.
const QStringList &SchoolInfoPane::featureCodes()
{
    static const QStringList codes
        = { u"COMPLAIN_MANAGEMENT"_s,        u"EMAIL_NOTIFICATION"_s,  u"EXPENSE_TRACKING"_s,
            u"FORM_MASTER_MANAGEMENT"_s,     u"RESULT_MANAGEMENT"_s,   u"SCHOOL_FEES_PAYMENT"_s,
            u"SUBJECT_TEACHER_MANAGEMENT"_s, u"TIMETABLE_GENERATION"_s };
    return codes;
}

SchoolInfoPane::SchoolInfoPane(ApiClient &api, SettingsMessage &message, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_message(message)
{
    setObjectName(u"schoolInfoPane"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_error = new ErrorBanner(this);
    layout->addWidget(m_error);
    layout->addWidget(makeDetails());
    layout->addWidget(makeLogo());
    layout->addWidget(makeFeatures());
    m_save = Buttons::primary(u"Update School Information"_s, this);
    m_save->setObjectName(u"saveSchoolInfo"_s);
    layout->addWidget(m_save, 0, Qt::AlignRight);
    layout->addStretch();
    // The returned task is dropped on purpose of no later use: a QCoro task starts at once and
    // runs on without its handle.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // Must stay last: it touches widgets of all three cards and m_save, whose pointers are unset
    // until the lines above have run.
    setLoaded(false);
}

QWidget *SchoolInfoPane::makeDetails()
{
    auto *card = new Card(this);
    // The cast is unchecked, so it relies on Card installing a QVBoxLayout as its layout.
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    layout->addWidget(SettingsLabels::heading(u"School Information"_s, card));
    m_name = new QLineEdit(card);
    m_name->setObjectName(u"schoolName"_s);
    m_address = new QPlainTextEdit(card);
    m_address->setObjectName(u"schoolAddress"_s);
    // Tab moves to the next field instead of typing a tab character into the address.
    m_address->setTabChangesFocus(true);
    m_address->setFixedHeight(64);
    m_phone = new QLineEdit(card);
    m_email = new QLineEdit(card);
    m_motto = new QLineEdit(card);
    m_state = new QComboBox(card);
    m_state->setObjectName(u"schoolState"_s);
    // The placeholder carries an empty string as its data, so saving with no state chosen sends an
    // empty state.
    m_state->addItem(u"Select State"_s, QString());
    for (const QString &state : NigerianStates::names())
        m_state->addItem(state, state);
    m_area = new QComboBox(card);
    m_area->setObjectName(u"schoolArea"_s);
    m_plan = new QLabel(card);
    m_plan->setObjectName(u"subscriptionPlan"_s);
    m_plan->setTextFormat(Qt::PlainText);
    // activated fires only when the user picks an entry, not on setCurrentIndex(), so showSchool()
    // can set the state without this handler clearing the area. A state picked by hand drops the
    // old area, which belonged to the previous state.
    connect(m_state, &QComboBox::activated, this, [this] { offerAreas({}); });

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    // Each field takes two grid rows, its label above it, so the row numbers passed in go up by
    // two: State at row 4 has its label in row 4 and its combo box in row 5.
    const auto place = [&](const QString &label, QWidget *field, int row, int column) {
        grid->addWidget(FormFields::label(label, card), row, column);
        grid->addWidget(field, row + 1, column);
        field->setAccessibleName(label);
    };
    place(u"School Name *"_s, m_name, 0, 0);
    place(u"Phone Number"_s, m_phone, 0, 1);
    place(u"Email"_s, m_email, 2, 0);
    place(u"Motto"_s, m_motto, 2, 1);
    place(u"State"_s, m_state, 4, 0);
    place(u"LGA"_s, m_area, 4, 1);
    place(u"Address"_s, m_address, 6, 0);
    place(u"Subscription Plan"_s, m_plan, 6, 1);
    layout->addLayout(grid);
    return card;
}

QWidget *SchoolInfoPane::makeLogo()
{
    auto *card = new Card(this);
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    layout->addWidget(SettingsLabels::heading(u"School Logo"_s, card));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *current = new QVBoxLayout;
    m_logoPreview = new PicturePreview(IconTint::icon(Assets::icon(u"school"_s), Colors::indigo), 96, card);
    m_logoPreview->setObjectName(u"logoPreview"_s);
    m_logoPreview->setAccessibleName(u"Current Logo"_s);
    current->addWidget(m_logoPreview);
    current->addWidget(PlainLabel::make(u"Current Logo"_s, u"settingsMuted"_s, card), 0, Qt::AlignHCenter);
    current->addStretch();
    row->addLayout(current);

    auto *upload = new QVBoxLayout;
    upload->setSpacing(6);
    upload->addWidget(FormFields::label(u"Upload new logo"_s, card));
    upload->addWidget(FormFields::hint(u"JPG, JPEG, PNG, GIF accepted"_s, card));
    auto *buttons = new QHBoxLayout;
    m_browseLogo = Buttons::secondary(u"Browse"_s, card);
    m_browseLogo->setObjectName(u"browseLogo"_s);
    m_chosenLogoName = PlainLabel::make({}, u"settingsMuted"_s, card);
    m_saveLogo = Buttons::primary(u"Save Logo"_s, card);
    m_saveLogo->setObjectName(u"saveLogo"_s);
    // Shown by chooseLogoFile() once there is a file to send.
    m_saveLogo->hide();
    buttons->addWidget(m_browseLogo);
    buttons->addWidget(m_chosenLogoName, 1);
    buttons->addWidget(m_saveLogo);
    upload->addLayout(buttons);
    upload->addStretch();
    row->addLayout(upload, 1);
    layout->addLayout(row);
    connect(m_browseLogo, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, u"Choose the school's logo"_s, {},
                                                          u"Images (*.png *.jpg *.jpeg *.gif)"_s);
        // A cancelled dialog returns an empty path. Passing that on would forget a file chosen
        // earlier, so it is ignored.
        if (!path.isEmpty())
            chooseLogoFile(path);
    });
    connect(m_saveLogo, &QPushButton::clicked, this, [this] { saveLogo(); });
    return card;
}

// Only remembers the path; nothing is sent until saveLogo() runs. The label shows the bare file
// name, so /pictures/crest.png appears as crest.png.
void SchoolInfoPane::chooseLogoFile(const QString &path)
{
    m_chosenLogo = path;
    m_chosenLogoName->setText(QFileInfo(path).fileName());
    m_saveLogo->setVisible(!path.isEmpty());
}

QWidget *SchoolInfoPane::makeFeatures()
{
    auto *card = new Card(this);
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    layout->addWidget(SettingsLabels::heading(u"Features"_s, card));
    auto *grid = new QGridLayout;
    for (qsizetype index = 0; index < featureCodes().size(); ++index) {
        auto *box = new QCheckBox(featureCodes().at(index), card);
        m_features.append(box);
        // Two boxes to a row, filled left to right: index 5 lands in row 2, column 1.
        grid->addWidget(box, int(index / 2), int(index % 2));
    }
    layout->addLayout(grid);
    return card;
}

// Rebuilds the area list from the state now selected, so the state must be set before this is
// called. An empty choice leaves the placeholder selected.
void SchoolInfoPane::offerAreas(const QString &chosen)
{
    m_area->clear();
    m_area->addItem(u"Select LGA"_s, QString());
    for (const QString &area : NigerianStates::areasOf(m_state->currentData().toString()))
        m_area->addItem(area, area);
    // findData() returns -1 for an area that the state does not have; max() turns that into 0, the
    // "Select LGA" entry.
    m_area->setCurrentIndex(std::max(0, m_area->findData(chosen)));
}

// Covers both save buttons as well as the fields, which is what keeps an unloaded form from being
// sent.
void SchoolInfoPane::setLoaded(bool loaded)
{
    for (QWidget *field :
         std::initializer_list<QWidget *> { m_name, m_address, m_phone, m_email, m_motto, m_state, m_area,
                                            m_browseLogo, m_saveLogo, m_save })
        field->setEnabled(loaded);
    for (QCheckBox *box : std::as_const(m_features))
        box->setEnabled(loaded);
}

// Runs for failed replies too. The record is then empty, so every field is blanked, the banner
// gets the error and the form ends up disabled.
void SchoolInfoPane::showSchool(const ApiResult &result)
{
    const QJsonObject school = SettingsRules::recordOf(result, { u"data"_s, u"school"_s });
    const bool loaded = !school.isEmpty();
    m_error->setMessage(
        loaded ? QString()
               : SettingsRules::loadError(result, u"The school information could not be loaded."_s));
    // A field that is missing or is not a string reads as an empty string.
    const auto text = [&school](const char *field) { return school.value(QLatin1String(field)).toString(); };
    m_name->setText(text("schoolName"));
    m_address->setPlainText(text("address"));
    m_phone->setText(text("phoneNumber"));
    m_email->setText(text("email"));
    m_motto->setText(text("motto"));
    // A state stored in other letter case is still the state of the list.
    const QString state = text("state");
    const int stateIndex = m_state->findText(state, Qt::MatchFixedString);
    // An unknown or empty state gives -1, which becomes 0, the "Select State" entry.
    m_state->setCurrentIndex(std::max(0, stateIndex));
    const QStringList areas = NigerianStates::areasOf(state);
    // The area is matched without regard to case, but the list's own spelling is passed on,
    // because findData() in offerAreas() compares exactly.
    const auto area = std::find_if(areas.cbegin(), areas.cend(), [&text](const QString &candidate) {
        return candidate.compare(text("lga"), Qt::CaseInsensitive) == 0;
    });
    offerAreas(area == areas.cend() ? QString() : *area);
    const QString plan = text("subscriptionPlanPeriod");
    // A loaded record without a plan period shows "Term"; the dash means that no record was
    // loaded.
    m_plan->setText(loaded ? (plan.isEmpty() ? u"Term"_s : plan) : u"—"_s);
    const QJsonArray features = school.value("features"_L1).toArray();
    for (QCheckBox *box : std::as_const(m_features))
        box->setChecked(features.contains(box->text()));
    m_logoPreview->showPictureAt(m_api, text("logo"));
    setLoaded(loaded);
}

// Sends the whole form as one record, with emptied fields as empty strings. Only the name is
// required, and a name made of spaces counts as empty.
QCoro::Task<> SchoolInfoPane::save()
{
    // Lives in the coroutine's frame, so it can still be read after the pane has been deleted
    // during the wait.
    QPointer<SchoolInfoPane> self(this);
    if (m_name->text().trimmed().isEmpty()) {
        m_message.showError(u"Enter the school's name."_s);
        co_return;
    }
    QJsonArray features;
    for (QCheckBox *box : std::as_const(m_features)) {
        if (box->isChecked())
            features.append(box->text());
    }
    const QJsonObject payload {
        { u"schoolName"_s, m_name->text().trimmed() },   { u"address"_s, m_address->toPlainText().trimmed() },
        { u"phoneNumber"_s, m_phone->text().trimmed() }, { u"email"_s, m_email->text().trimmed() },
        { u"motto"_s, m_motto->text().trimmed() },       { u"state"_s, m_state->currentData().toString() },
        { u"lga"_s, m_area->currentData().toString() },  { u"features"_s, features }
    };
    // Disabled before the wait so that a second click cannot start another save. Both outcomes
    // pass through the lines that restore the button.
    m_save->setEnabled(false);
    m_save->setText(u"Saving Changes..."_s);
    auto sending = m_api.put(u"/schools/update-by-director"_s, QJsonValue(payload));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    m_save->setEnabled(true);
    m_save->setText(u"Update School Information"_s);
    if (result)
        m_message.showSuccess(u"School information updated successfully"_s);
    else
        m_message.showError(errorText(result.error(), u"Failed to update school info"_s));
}

// Works in two steps: the file is uploaded first, then the address that the upload returned is
// stored as the school's logo.
QCoro::Task<> SchoolInfoPane::saveLogo()
{
    QPointer<SchoolInfoPane> self(this);
    if (m_chosenLogo.isEmpty()) {
        m_message.showError(u"Please select a logo file first"_s);
        co_return;
    }
    // The disabled button doubles as the busy mark: while an upload runs, or before the record has
    // loaded, a further call ends here.
    if (!m_saveLogo->isEnabled())
        co_return;
    m_saveLogo->setEnabled(false);
    m_saveLogo->setText(u"Uploading..."_s);
    // Restores the button on each exit after the upload has begun. It uses this, so it may be
    // called only after self has been checked.
    const auto finish = [this] {
        m_saveLogo->setEnabled(true);
        m_saveLogo->setText(u"Save Logo"_s);
    };
    auto uploading = FileUpload::send(m_api, m_chosenLogo, u"Logo upload failed"_s);
    const Result<QString, QString> address = co_await uploading;
    if (!self)
        co_return;
    // The error is already a text to show. The chosen file is kept, here and when the second
    // request fails, so the user can press "Save Logo" again.
    if (!address) {
        finish();
        m_message.showError(address.error());
        co_return;
    }
    auto sending
        = m_api.put(u"/schools/update-logo"_s, QJsonValue(QJsonObject { { u"logo"_s, address.value() } }));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    finish();
    if (!result) {
        m_message.showError(errorText(result.error(), u"Failed to update logo"_s));
        co_return;
    }
    // Forgets the file and hides the button, only now that both steps have succeeded.
    chooseLogoFile({});
    // Uses the address just stored, so the school's record need not be read again.
    m_logoPreview->showPictureAt(m_api, address.value());
    m_message.showSuccess(u"School logo updated successfully"_s);
}
