#pragma once

#include "core/apitypes.h"
#include "core/mutationqueue.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the academic period screen shows and sends, as plain functions the
// tests call without widgets.
namespace AcademicPeriodRules {

enum class Pane { Sessions, Terms, Sections };

// The pane a tab id names; none for ids of other screens.
std::optional<Pane> paneForTab(const QString &tabId);

// The same parameters as the sync-down prefetch, so the offline cache answers these reads exactly.
QueryParams listParams();

// A list as a read left it: the records, or the text to show, with the offline cache's marks.
struct ListLoad
{
    QJsonArray records;
    QString error;
    bool fromOfflineCache = false;
    std::optional<QDateTime> cachedAt;
};

// Reads the records under `key` of a list reply. A 404 is an empty list when
// notFoundIsEmpty: a school without terms is not an error.
ListLoad readList(const ApiResult &result, const QString &key, const QString &fallback,
                  bool notFoundIsEmpty = false);

// "2025-09-08" for any instant of that UTC day; "—" when empty; unparsable text unchanged.
QString displayDate(const QJsonValue &value);
// The creator's names joined by blanks; "—" for a bare identifier or no names.
QString createdByName(const QJsonValue &createdBy);
// Initials of the words that begin with a letter, at most four, upper case.
QString sectionCode(const QString &name);
// "First Term" for "1st"; other stored values unchanged.
QString termDisplayName(const QString &term);
// The session a term belongs to, whether it came as a name or as a record.
QString termSessionName(const QJsonValue &session);
bool isActive(const QJsonObject &record);
// A table row's texts before its status: name, start, end and creator of a session;
// title, session, resumption and vacation of a term.
QStringList sessionRowTexts(const QJsonObject &session);
QStringList termRowTexts(const QJsonObject &term);
QString statusText(const QJsonObject &record);

// "Active: 2025/2026 • Second Term", or empty when neither is set.
QString activeBadge(const std::optional<QString> &session, const std::optional<QString> &term);

// The session the term dialog starts on: the active one, else the first.
QString preferredSession(const QJsonArray &sessions);
QStringList sessionNames(const QJsonArray &sessions);

// Form checks: the problem to show, or empty when the form may be sent.
bool isSessionTitle(const QString &title);
QString sessionFormProblem(const QString &title, const std::optional<QDate> &open,
                           const std::optional<QDate> &close);
QString termFormProblem(const QString &session, const std::optional<QDate> &open,
                        const std::optional<QDate> &close);
QString sectionFormProblem(const QString &name);

WriteDescriptor createSessionWrite(const QString &title, QDate open, QDate close);
WriteDescriptor activateSessionWrite(const QString &sessionId);
WriteDescriptor createTermWrite(const QString &term, const QString &session, QDate open, QDate close);
WriteDescriptor activateTermWrite(const QString &termId);
WriteDescriptor createSectionWrite(const QString &name);

struct Period
{
    std::optional<QString> session;
    std::optional<QString> term;
};
// The school context's period once a session, or a term, has been made active.
Period periodAfterSession(const QJsonObject &session, const std::optional<QString> &currentTerm);
Period periodAfterTerm(const QJsonObject &term, const std::optional<QString> &currentSession);

} // namespace AcademicPeriodRules
