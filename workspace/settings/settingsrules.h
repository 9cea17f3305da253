#pragma once

#include "core/updaterstore.h"
#include "kit/listload.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

// The rules of the settings screen, as plain functions: which panes a role sees, the
// checks made before anything is sent, and the texts the panes show.
namespace SettingsRules {

enum class Pane { Profile, SchoolInfo, ExamSettings, Grading, BankDetails, Updates };

QString paneLabel(Pane pane);
// The panes of the user's role, in the order of the tabs; a universal director is a director.
QList<Pane> panesFor(const QJsonObject &user);

// The reads of the screen, with the parameters of the sync down's prefetch.
ListRequest examSettingsList();
ListRequest sessionsList();
ListRequest termsList();
ListRequest bankAccountsList();

// The record of a reply under the first of keys that holds one; empty when none does.
QJsonObject recordOf(const ApiResult &result, const QStringList &keys);
// Shown in place of a record that could not be read: the failure, or an unreadable reply.
QString loadError(const ApiResult &result, const QString &fallback);

// Passwords: at least 8 characters and not the current one, as the server also checks.
constexpr int minPasswordLength = 8;
QString passwordProblem(const QString &current, const QString &replacement, const QString &confirmation);

// A settlement account: a bank from the list, exactly 10 digits and a name.
QString accountProblem(const QString &bankName, const QString &accountNumber, const QString &accountName);

// The CA count and branches of the general settings.
struct GeneralSettings
{
    int noOfCa = 2;
    bool hasBranches = false;
    int numberOfBranches = 3;
    QString rankingMethod = QStringLiteral("position");

    bool operator==(const GeneralSettings &) const = default;
};
GeneralSettings generalFrom(const QJsonObject &settings);
QJsonObject generalPayload(const GeneralSettings &settings);
QString generalProblem(const GeneralSettings &settings);

// Exam portals: a date as the table shows it ("Mar 01, 2026 09:00", local time; "Not set").
QString portalDate(const QString &isoDate);
QString portalWindow(const QJsonObject &portal);
// The four dates a new record starts with: now, and 14, 21 and 28 days later.
struct PortalDates
{
    QDateTime caOpen;
    QDateTime caClose;
    QDateTime examOpen;
    QDateTime examClose;
};
PortalDates createDefaults(const QDateTime &now);
// {openDate, closeDate} as ISO UTC texts of the local times; an unset date is left out.
QJsonObject windowPayload(const QDateTime &open, const QDateTime &close);
// The closing date before the opening date, named; empty when the windows are sound.
QString windowProblem(const PortalDates &dates);
// "CA Portal is now Closed": the state the server reports after a switch.
QString portalMessage(const QString &portal, bool open);
// "Delete the exam portal settings for 1st 2025/2026?"
QString deleteQuestion(const QJsonObject &record);
// "1st 2025/2026": the term and the session of a record.
QString recordTitle(const QJsonObject &record);

// The update pill: what the status says, never "Up to Date" after a failed or missing check.
QString updatePill(UpdaterStore::Status status);

} // namespace SettingsRules
