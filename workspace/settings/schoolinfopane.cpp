#include "workspace/settings/schoolinfopane.h"

#include "core/apiclient.h"
#include "core/errortext.h"
#include "kit/buttons.h"
#include "kit/card.h"
#include "kit/errorbanner.h"
#include "kit/formfields.h"
#include "workspace/settings/nigerianstates.h"
#include "workspace/settings/settingslabels.h"
#include "workspace/settings/settingsmessage.h"
#include "workspace/settings/settingsrules.h"

#include <QCheckBox>
#include <QComboBox>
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
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    setLoaded(false);
}

QWidget *SchoolInfoPane::makeDetails()
{
    auto *card = new Card(this);
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    layout->addWidget(SettingsLabels::heading(u"School Information"_s, card));
    m_name = new QLineEdit(card);
    m_name->setObjectName(u"schoolName"_s);
    m_address = new QPlainTextEdit(card);
    m_address->setObjectName(u"schoolAddress"_s);
    m_address->setTabChangesFocus(true);
    m_address->setFixedHeight(64);
    m_phone = new QLineEdit(card);
    m_email = new QLineEdit(card);
    m_motto = new QLineEdit(card);
    m_state = new QComboBox(card);
    m_state->setObjectName(u"schoolState"_s);
    m_state->addItem(u"Select State"_s, QString());
    for (const QString &state : NigerianStates::names())
        m_state->addItem(state, state);
    m_area = new QComboBox(card);
    m_area->setObjectName(u"schoolArea"_s);
    m_plan = new QLabel(card);
    m_plan->setObjectName(u"subscriptionPlan"_s);
    m_plan->setTextFormat(Qt::PlainText);
    connect(m_state, &QComboBox::activated, this, [this] { offerAreas({}); });

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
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
    layout->addWidget(FormFields::hint(u"The address of the school's logo on the school's server."_s, card));
    auto *row = new QHBoxLayout;
    m_logo = new QLineEdit(card);
    m_logo->setObjectName(u"logoAddress"_s);
    m_logo->setAccessibleName(u"Logo address"_s);
    m_saveLogo = Buttons::secondary(u"Save Logo"_s, card);
    m_saveLogo->setObjectName(u"saveLogo"_s);
    row->addWidget(m_logo, 1);
    row->addWidget(m_saveLogo);
    layout->addLayout(row);
    connect(m_saveLogo, &QPushButton::clicked, this, [this] { saveLogo(); });
    return card;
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
        grid->addWidget(box, int(index / 2), int(index % 2));
    }
    layout->addLayout(grid);
    return card;
}

void SchoolInfoPane::offerAreas(const QString &chosen)
{
    m_area->clear();
    m_area->addItem(u"Select LGA"_s, QString());
    for (const QString &area : NigerianStates::areasOf(m_state->currentData().toString()))
        m_area->addItem(area, area);
    m_area->setCurrentIndex(std::max(0, m_area->findData(chosen)));
}

void SchoolInfoPane::setLoaded(bool loaded)
{
    for (QWidget *field : std::initializer_list<QWidget *> { m_name, m_address, m_phone, m_email, m_motto,
                                                             m_state, m_area, m_logo, m_saveLogo, m_save })
        field->setEnabled(loaded);
    for (QCheckBox *box : std::as_const(m_features))
        box->setEnabled(loaded);
}

void SchoolInfoPane::showSchool(const ApiResult &result)
{
    const QJsonObject school = SettingsRules::recordOf(result, { u"data"_s, u"school"_s });
    const bool loaded = !school.isEmpty();
    m_error->setMessage(
        loaded ? QString()
               : SettingsRules::loadError(result, u"The school information could not be loaded."_s));
    const auto text = [&school](const char *field) { return school.value(QLatin1String(field)).toString(); };
    m_name->setText(text("schoolName"));
    m_address->setPlainText(text("address"));
    m_phone->setText(text("phoneNumber"));
    m_email->setText(text("email"));
    m_motto->setText(text("motto"));
    // A state stored in other letter case is still the state of the list.
    const QString state = text("state");
    const int stateIndex = m_state->findText(state, Qt::MatchFixedString);
    m_state->setCurrentIndex(std::max(0, stateIndex));
    const QStringList areas = NigerianStates::areasOf(state);
    const auto area = std::find_if(areas.cbegin(), areas.cend(), [&text](const QString &candidate) {
        return candidate.compare(text("lga"), Qt::CaseInsensitive) == 0;
    });
    offerAreas(area == areas.cend() ? QString() : *area);
    const QString plan = text("subscriptionPlanPeriod");
    m_plan->setText(loaded ? (plan.isEmpty() ? u"Term"_s : plan) : u"—"_s);
    const QJsonArray features = school.value("features"_L1).toArray();
    for (QCheckBox *box : std::as_const(m_features))
        box->setChecked(features.contains(box->text()));
    m_logo->setText(text("logo"));
    setLoaded(loaded);
}

QCoro::Task<> SchoolInfoPane::save()
{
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

QCoro::Task<> SchoolInfoPane::saveLogo()
{
    QPointer<SchoolInfoPane> self(this);
    const QString address = m_logo->text().trimmed();
    if (address.isEmpty()) {
        m_message.showError(u"Please select a logo file first"_s);
        co_return;
    }
    if (!SettingsRules::mayLoadPicture(address, m_api.baseUrl())) {
        m_message.showError(u"The logo must be a file on the school's server, at an https address."_s);
        co_return;
    }
    m_saveLogo->setEnabled(false);
    m_saveLogo->setText(u"Uploading..."_s);
    auto sending = m_api.put(u"/schools/update-logo"_s, QJsonValue(QJsonObject { { u"logo"_s, address } }));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    m_saveLogo->setEnabled(true);
    m_saveLogo->setText(u"Save Logo"_s);
    if (result)
        m_message.showSuccess(u"School logo updated successfully"_s);
    else
        m_message.showError(errorText(result.error(), u"Failed to update logo"_s));
}
