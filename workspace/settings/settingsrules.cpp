/*
 * Turns the user record, server replies and form values of the settings screen into panes, request
 * descriptions, payloads and display texts. No function here keeps state that a later call depends
 * on; besides the arguments, only the machine's time zone affects a result. The checks share one
 * convention: they test in a fixed order and return the first problem as a text, or an empty
 * string when there is none. generalFrom and generalPayload convert from and to the same four
 * keys, with generalProblem judging the struct in between.
 */
#include "workspace/settings/settingsrules.h"

#include "core/errortext.h"
#include "workspace/settings/nigerianbanks.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace SettingsRules {

namespace {

// Compared with the lowercased text from roleOf, so entries must stay in lower case to match.
const QStringList heads = { u"director"_s, u"principal"_s, u"head-master"_s, u"head-mistress"_s };

// The universal director flag wins over staffType. A user with neither yields an empty string,
// which matches no role and leaves just the panes open to everyone.
QString roleOf(const QJsonObject &user)
{
    if (user.value("isUniversalDirector"_L1).toBool())
        return u"director"_s;
    return user.value("staffType"_L1).toString().toLower();
}

// Converting before formatting makes the text end in Z: 09:00 at UTC+1 is written as
// 08:00:00.000Z.
QString isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

QString paneLabel(Pane pane)
{
    // Without a default case, a compiler that checks enum switches can point out a pane added
    // without a label.
    switch (pane) {
    case Pane::Profile:
        return u"Profile"_s;
    case Pane::SchoolInfo:
        return u"School Info"_s;
    case Pane::ExamSettings:
        return u"Exam Settings"_s;
    case Pane::Grading:
        return u"Grading & Ranking"_s;
    case Pane::BankDetails:
        return u"Bank Details"_s;
    case Pane::Updates:
        return u"App Updates"_s;
    }
    return {};
}

// The statements run in tab order, so moving one moves its tab. An exam-officer gets Profile, Exam
// Settings and App Updates; a principal gets all but Bank Details. The user's permissions list
// plays no part here, unlike in SidebarMenu::roleSet.
QList<Pane> panesFor(const QJsonObject &user)
{
    const QString role = roleOf(user);
    const bool head = heads.contains(role);
    QList<Pane> panes { Pane::Profile };
    if (head)
        panes.append(Pane::SchoolInfo);
    if (head || role == u"exam-officer"_s)
        panes.append(Pane::ExamSettings);
    if (head)
        panes.append(Pane::Grading);
    if (role == u"director"_s)
        panes.append(Pane::BankDetails);
    panes.append(Pane::Updates);
    return panes;
}

ListRequest examSettingsList()
{
    return { u"/exam-settings"_s, {}, u"examSettings"_s, u"Failed to load exam settings"_s };
}

ListRequest sessionsList()
{
    return { u"/session"_s, { { u"limit"_s, 100 } }, u"sessions"_s, u"Failed to load sessions"_s };
}

ListRequest termsList()
{
    return { u"/term"_s, { { u"limit"_s, 100 } }, u"terms"_s, u"Failed to load terms"_s, true };
}

ListRequest bankAccountsList()
{
    return { u"/school-bank-details"_s, {}, u"data"_s, u"Failed to load bank details"_s };
}

// Keys are tried in the given order, and an empty object counts as absent, so a later key can
// still supply the record. A failed result is turned away first because its value must not be
// read.
QJsonObject recordOf(const ApiResult &result, const QStringList &keys)
{
    if (!result)
        return {};
    const QJsonObject body = result.value().data.toObject();
    for (const QString &key : keys) {
        if (body.value(key).isObject() && !body.value(key).toObject().isEmpty())
            return body.value(key).toObject();
    }
    return {};
}

// A successful result ends up here when its body held no usable record, so it gets the unreadable
// reply text; the fallback matters just for real failures.
QString loadError(const ApiResult &result, const QString &fallback)
{
    return result ? unreadableReplyText() : errorText(result.error(), fallback);
}

QString passwordProblem(const QString &current, const QString &replacement, const QString &confirmation)
{
    if (current.isEmpty())
        return u"Please enter your current password"_s;
    if (replacement.size() < minPasswordLength)
        return u"New password must be at least %1 characters"_s.arg(minPasswordLength);
    // Tested before the confirmation, so retyping the current password in both fields is reported
    // as unchanged rather than accepted as matching.
    if (replacement == current)
        return u"New password must differ from the current one"_s;
    if (replacement != confirmation)
        return u"New passwords do not match"_s;
    return {};
}

QString accountProblem(const QString &bankName, const QString &accountNumber, const QString &accountName)
{
    if (!NigerianBanks::codeOf(bankName))
        return u"Choose the bank from the list"_s;
    // Static, so the pattern is compiled once. The number is trimmed just for this test: "
    // 0123456789 " passes, but the caller's string keeps its spaces.
    static const QRegularExpression tenDigits(u"^[0-9]{10}$"_s);
    if (!tenDigits.match(accountNumber.trimmed()).hasMatch())
        return u"The account number is exactly 10 digits"_s;
    if (accountName.trimmed().isEmpty())
        return u"Enter the beneficiary account name"_s;
    return {};
}

GeneralSettings generalFrom(const QJsonObject &settings)
{
    GeneralSettings general;
    // Going through QVariant accepts the text "3" as well as the number 3; whatever else arrives,
    // including a missing value, becomes 2.
    general.noOfCa = settings.value("noOfCa"_L1).toVariant().toInt() == 3 ? 3 : 2;
    general.hasBranches = settings.value("hasBranches"_L1).toBool();
    // The default of 3 applies when the value is missing or not a whole number, so the text "5"
    // also gives 3. A stored 0 passes through and is caught by generalProblem.
    general.numberOfBranches = settings.value("numberOfBranches"_L1).toInt(3);
    general.rankingMethod = settings.value("rankingMethod"_L1).toString().toLower() == u"average"_s
        ? u"average"_s
        : u"position"_s;
    return general;
}

QJsonObject generalPayload(const GeneralSettings &settings)
{
    return { { u"noOfCa"_s, settings.noOfCa },
             { u"hasBranches"_s, settings.hasBranches },
             { u"numberOfBranches"_s, settings.numberOfBranches },
             { u"rankingMethod"_s, settings.rankingMethod } };
}

QString generalProblem(const GeneralSettings &settings)
{
    if (settings.noOfCa != 2 && settings.noOfCa != 3)
        return u"The number of CA is 2 or 3."_s;
    if (settings.numberOfBranches < 1)
        return u"The number of branches is at least 1."_s;
    return {};
}

// The zone in the text is honoured and then converted: 2026-03-01T08:00:00.000Z reads "Mar 01,
// 2026 09:00" at UTC+1. The fixed locale keeps month names in English whatever the system language
// is.
QString portalDate(const QString &isoDate)
{
    const QDateTime time = QDateTime::fromString(isoDate, Qt::ISODateWithMs);
    if (isoDate.isEmpty() || !time.isValid())
        return u"Not set"_s;
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(time.toLocalTime(), u"MMM dd, yyyy HH:mm"_s);
}

QString portalWindow(const QJsonObject &portal)
{
    return portalDate(portal.value("openDate"_L1).toString()) + u" - "_s
        + portalDate(portal.value("closeDate"_L1).toString());
}

PortalDates createDefaults(const QDateTime &now)
{
    // The values fill PortalDates by position, so they must follow its field order: CA open, CA
    // close, exam open, exam close.
    return { now, now.addDays(14), now.addDays(21), now.addDays(28) };
}

QJsonObject windowPayload(const QDateTime &open, const QDateTime &close)
{
    QJsonObject window;
    if (open.isValid())
        window.insert(u"openDate"_s, isoUtc(open));
    if (close.isValid())
        window.insert(u"closeDate"_s, isoUtc(close));
    return window;
}

// A pair is compared when both of its dates are set; a half-open window passes, as does one that
// opens and closes at the same moment. The CA pair is reported first.
QString windowProblem(const PortalDates &dates)
{
    if (dates.caOpen.isValid() && dates.caClose.isValid() && dates.caClose < dates.caOpen)
        return u"The CA portal cannot close before it opens."_s;
    if (dates.examOpen.isValid() && dates.examClose.isValid() && dates.examClose < dates.examOpen)
        return u"The exam portal cannot close before it opens."_s;
    return {};
}

QString portalMessage(const QString &portal, bool open)
{
    return u"%1 Portal is now %2"_s.arg(portal, open ? u"Open"_s : u"Closed"_s);
}

QString recordTitle(const QJsonObject &record)
{
    // Both names sit one level down, as in {"term": {"term": "1st"}}. If the outer value is a
    // plain id instead of an object, the lookup yields an empty text.
    const QString term = record.value("term"_L1)["term"_L1].toString();
    const QString session = record.value("session"_L1)["session"_L1].toString();
    // An empty session leaves a trailing space after the join, which trimmed() removes: "1st", or
    // "this term" when both names are missing.
    return QStringList { term.isEmpty() ? u"this term"_s : term, session }.join(u' ').trimmed();
}

QString deleteQuestion(const QJsonObject &record)
{
    return u"Delete the exam portal settings for %1?"_s.arg(recordTitle(record));
}

QString updatePill(UpdaterStore::Status status)
{
    switch (status) {
    case UpdaterStore::Status::Available:
        return u"Update Available"_s;
    case UpdaterStore::Status::Downloading:
        return u"Downloading..."_s;
    case UpdaterStore::Status::Downloaded:
        return u"Ready to Relaunch"_s;
    case UpdaterStore::Status::Checking:
        return u"Checking..."_s;
    case UpdaterStore::Status::NotAvailable:
        return u"Up to Date"_s;
    case UpdaterStore::Status::Error:
        return u"Check failed"_s;
    case UpdaterStore::Status::Idle:
        return u"Not checked yet"_s;
    }
    return {};
}

} // namespace SettingsRules
