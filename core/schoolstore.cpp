/*
 * Keeps the whole state in one JSON object, read from the settings store at construction and
 * written back whole after a change. Setters pass their fields to update(), which takes over those
 * that differ, persists the state and returns the changed names; announce() then turns these names
 * into signals, so listeners find the finished state. The optional getters give nullopt where the
 * state holds null. The two fetches bring server replies in along the same path, and after each
 * wait they check that the store still exists before touching it.
 */
#include "core/schoolstore.h"

#include "core/apiclient.h"
#include "core/corelogging.h"
#include "core/errortext.h"
#include "core/localsettingsstore.h"
#include "core/persisteddocument.h"
#include "core/replylimits.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// These names are the keys of the persisted document as well as what update() reports and
// announce() compares. Renaming one makes the value stored under the old name unreachable. noOfCa
// is also the key read from the server's settings record.
const QLatin1String schoolField("school");
const QLatin1String dashboardOverviewField("dashboardOverview");
const QLatin1String currentSessionField("currentSession");
const QLatin1String currentTermField("currentTerm");
const QLatin1String classesField("classes");
const QLatin1String lastSyncTimeField("lastSyncTime");
const QLatin1String isOfflineModeField("isOfflineMode");
const QLatin1String noOfCaField("noOfCa");
const QLatin1String schoolSettingsField("schoolSettings");
const QLatin1String examSettingsField("examSettings");
const QLatin1String isDashboardLoadingField("isDashboardLoading");
const QLatin1String dashboardLoadErrorField("dashboardLoadError");

// The JSON type each persisted field must have; "nullable" fields may also be null (none).
struct FieldRule
{
    QLatin1String name;
    QJsonValue::Type type;
    bool nullable;
};

// Has a row for each key of defaultState(). A field added there without a row here would be loaded
// with its type unchecked.
const FieldRule fieldRules[] = {
    { schoolField, QJsonValue::Object, true },
    { dashboardOverviewField, QJsonValue::Object, false },
    { currentSessionField, QJsonValue::String, true },
    { currentTermField, QJsonValue::String, true },
    { classesField, QJsonValue::Array, false },
    { lastSyncTimeField, QJsonValue::String, true },
    { isOfflineModeField, QJsonValue::Bool, false },
    { noOfCaField, QJsonValue::Double, false },
    { schoolSettingsField, QJsonValue::Object, true },
    { examSettingsField, QJsonValue::Array, true },
    { isDashboardLoadingField, QJsonValue::Bool, false },
    { dashboardLoadErrorField, QJsonValue::String, true },
};

// Also decides what forgetSchool() resets: a field missing here would keep its old value in memory
// at sign-out.
QJsonObject defaultState()
{
    return {
        { schoolField, QJsonValue::Null },
        { dashboardOverviewField, SchoolStore::emptyDashboardOverview() },
        { currentSessionField, QJsonValue::Null },
        { currentTermField, QJsonValue::Null },
        { classesField, QJsonArray {} },
        { lastSyncTimeField, QJsonValue::Null },
        // Unknown until the network watcher starts and asks the platform, and unknown counts as online.
        { isOfflineModeField, false },
        { noOfCaField, 2 },
        { schoolSettingsField, QJsonValue::Null },
        { examSettingsField, QJsonValue::Null },
        { isDashboardLoadingField, false },
        { dashboardLoadErrorField, QJsonValue::Null },
    };
}

// A session's or a term's name, or a school record's name, that the window can lay out.
bool holdsUsableNames(const QJsonValue &value)
{
    // A record is judged by its schoolName, a session or a term by the value itself. Whatever is
    // not a string, such as null or a record without a name, passes, because there is no text to
    // lay out.
    const QJsonValue name = value.isObject() ? value.toObject().value(QLatin1String("schoolName")) : value;
    return !name.isString() || ReplyLimits::isUsableLabel(name.toString());
}

void logDroppedLongName(QLatin1String field)
{
    qCWarning(lcSchoolStore).noquote()
        << "[schoolStore] Dropping the stored" << QString(field) << "at start: its name is too long to show";
}

void logRefusedLongName(QLatin1String field)
{
    qCWarning(lcSchoolStore).noquote()
        << "[schoolStore] Keeping the current" << QString(field) << "over one whose name is too long to show";
}

// A stored field of the wrong type falls back to its default; the others are kept.
QJsonObject checkedState(QJsonObject state, const QJsonObject &defaults)
{
    for (const FieldRule &rule : fieldRules) {
        const QJsonValue value = state.value(rule.name);
        // A missing field reads as Undefined, which fits no rule, so it gets its default too.
        if (value.type() == rule.type || (rule.nullable && value.isNull()))
            continue;
        qCWarning(lcSchoolStore).noquote() << "[schoolStore] Ignoring the stored" << QString(rule.name)
                                           << "of the wrong type; using its default";
        state.insert(rule.name, defaults.value(rule.name));
    }
    // Follows the type check, so the value is a number by now: 3 stays 3, and a stored 5 becomes
    // 2.
    state.insert(noOfCaField, SchoolStore::caCountFrom(state.value(noOfCaField)));
    // A name too long to lay out, stored before such names were refused, would hold the window up.
    for (QLatin1String field : { currentSessionField, currentTermField, schoolField }) {
        if (holdsUsableNames(state.value(field)))
            continue;
        logDroppedLongName(field);
        state.insert(field, defaults.value(field));
    }
    return state;
}

std::optional<QString> optionalText(const QJsonValue &value)
{
    // Null and other non-strings give nullopt, while an empty string stays a value.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

void logSettingsLoaded(int count)
{
    qCInfo(lcSchoolStore).noquote() << "[schoolStore] Loaded school settings: noOfCa =" << count;
}

void logSchoolSettingsFailed(const ApiFailure &failure)
{
    qCWarning(lcSchoolStore).noquote()
        << "[schoolStore] Could not load /school-settings, trying /exam-settings:" << failure.message;
}

void logExamSettingsFailed(const ApiFailure &failure)
{
    qCWarning(lcSchoolStore).noquote() << "[schoolStore] Could not load /exam-settings:" << failure.message;
}

QString dashboardFailureText(const ApiFailure &failure)
{
    // The message found in the server's reply comes first, then the failure's own, then a fixed
    // sentence, so the error shown is never empty.
    if (failure.reply) {
        const QString message = serverMessage(*failure.reply);
        if (!message.isEmpty())
            return message;
    }
    return failure.message.isEmpty() ? QStringLiteral("Failed to load dashboard overview.") : failure.message;
}

} // namespace

SchoolStore::SchoolStore(ApiClient &api, LocalSettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_settings(settings)
{
    // The repairs checkedState() makes are not written back here; they reach the stored copy with
    // the next change, which writes the whole state.
    const QJsonObject defaults = defaultState();
    m_state = checkedState(PersistedDocument::readOverDefaults(m_settings, storageKey, defaults), defaults);
}

int SchoolStore::caCountFrom(const QJsonValue &value)
{
    // For text, the conversion itself reports whether it was a number. So 3, "3" and " 3.0 " give
    // 3, while 4, 3.5, "3a", true and null give 2.
    bool isNumber = value.isDouble();
    double number = value.toDouble();
    if (value.isString())
        number = value.toString().trimmed().toDouble(&isNumber);
    return isNumber && number == 3 ? 3 : 2;
}

QJsonObject SchoolStore::emptyDashboardOverview()
{
    return {
        { QLatin1String("summary"),
          QJsonObject { { QLatin1String("totalStudents"), 0 },
                        { QLatin1String("activeStudents"), 0 },
                        { QLatin1String("totalStaffs"), 0 },
                        { QLatin1String("activeStaffs"), 0 },
                        { QLatin1String("totalFeesGenerated"), 0 },
                        { QLatin1String("totalExpenses"), 0 } } },
        { QLatin1String("analytics"),
          QJsonObject { { QLatin1String("classDistribution"), QJsonArray {} },
                        { QLatin1String("genderDistribution"), QJsonArray {} },
                        { QLatin1String("feesByTerm"), QJsonArray {} },
                        { QLatin1String("expensesByTerm"), QJsonArray {} },
                        { QLatin1String("topStudentsByTerm"), QJsonArray {} } } },
    };
}

std::optional<QJsonObject> SchoolStore::school() const
{
    const QJsonValue value = m_state.value(schoolField);
    // Null, the default, is not an object and so becomes nullopt.
    return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
}

QJsonObject SchoolStore::dashboardOverview() const
{
    return m_state.value(dashboardOverviewField).toObject();
}

std::optional<QString> SchoolStore::currentSession() const
{
    return optionalText(m_state.value(currentSessionField));
}

std::optional<QString> SchoolStore::currentTerm() const
{
    return optionalText(m_state.value(currentTermField));
}

QJsonArray SchoolStore::classes() const
{
    return m_state.value(classesField).toArray();
}

std::optional<QString> SchoolStore::lastSyncTime() const
{
    return optionalText(m_state.value(lastSyncTimeField));
}

bool SchoolStore::isOfflineMode() const
{
    return m_state.value(isOfflineModeField).toBool();
}

int SchoolStore::noOfCa() const
{
    // The fallback of 2 is a last resort, since values pass through caCountFrom() before they
    // reach this field.
    return m_state.value(noOfCaField).toInt(2);
}

std::optional<QJsonObject> SchoolStore::schoolSettings() const
{
    const QJsonValue value = m_state.value(schoolSettingsField);
    return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
}

std::optional<QJsonArray> SchoolStore::examSettings() const
{
    const QJsonValue value = m_state.value(examSettingsField);
    return value.isArray() ? std::optional(value.toArray()) : std::nullopt;
}

bool SchoolStore::isDashboardLoading() const
{
    return m_state.value(isDashboardLoadingField).toBool();
}

std::optional<QString> SchoolStore::dashboardLoadError() const
{
    return optionalText(m_state.value(dashboardLoadErrorField));
}

void SchoolStore::setSchool(const QJsonObject &school)
{
    // A refused record leaves the current one and the stored copy as they are, and no signal goes
    // out.
    if (!holdsUsableNames(school)) {
        logRefusedLongName(schoolField);
        return;
    }
    announce(update({ { schoolField, school } }));
}

void SchoolStore::setDashboardOverview(const QJsonObject &overview)
{
    announce(update({ { dashboardOverviewField, overview } }));
}

void SchoolStore::setAcademicPeriod(const std::optional<QString> &session, const std::optional<QString> &term)
{
    // Session and term are taken or refused together, so a new session never stands beside the
    // term of an old one. A missing name is checked as an empty label, which is within the limit,
    // so nullopt is accepted and clears its field.
    if (!ReplyLimits::isUsableLabel(session.value_or(QString()))
        || !ReplyLimits::isUsableLabel(term.value_or(QString()))) {
        logRefusedLongName(currentSessionField);
        return;
    }
    // One update() for both means one write and, through announce(), a single
    // academicPeriodChanged.
    announce(
        update({ { currentSessionField, textOrNull(session) }, { currentTermField, textOrNull(term) } }));
}

void SchoolStore::setClasses(const QJsonArray &classes)
{
    announce(update({ { classesField, classes } }));
}

void SchoolStore::setLastSyncTime(const QString &time)
{
    announce(update({ { lastSyncTimeField, time } }));
}

void SchoolStore::setOfflineMode(bool offline)
{
    announce(update({ { isOfflineModeField, offline } }));
}

void SchoolStore::setNoOfCa(const QJsonValue &value)
{
    announce(update({ { noOfCaField, caCountFrom(value) } }));
}

void SchoolStore::setDashboardLoadState(bool loading, const std::optional<QString> &error)
{
    // Passing nullopt clears an earlier error, which happens at the start of each load and after
    // one that succeeds.
    announce(
        update({ { isDashboardLoadingField, loading }, { dashboardLoadErrorField, textOrNull(error) } }));
}

QCoro::Task<int> SchoolStore::fetchSettings()
{
    // The store can be destroyed while a request is under way, and the coroutine still resumes.
    // The pointer is null by then, so members may be used after a co_await only once it has been
    // checked.
    QPointer<SchoolStore> self(this);
    // Read before the first wait, so there is a count to return when the store is gone or when
    // /school-settings brings none.
    int count = noOfCa();

    auto schoolSettingsRequest = m_api.get(u"/school-settings"_s);
    const ApiResult schoolSettings = co_await schoolSettingsRequest;
    if (!self)
        co_return count;
    if (!schoolSettings) {
        // A failed request is logged, and a payload that is not an object is passed over; both
        // lead on to /exam-settings.
        logSchoolSettingsFailed(schoolSettings.error());
    } else if (const QJsonValue settings = schoolSettings.value().payload(); settings.isObject()) {
        // The record is kept as it came and only the count is normalised. A record without noOfCa
        // gives 2, not the count held before.
        count = caCountFrom(settings.toObject().value(noOfCaField));
        announce(update({ { schoolSettingsField, settings }, { noOfCaField, count } }));
        logSettingsLoaded(count);
        co_return count;
    }

    auto examSettingsRequest = m_api.get(u"/exam-settings"_s);
    const ApiResult examSettings = co_await examSettingsRequest;
    if (!self)
        co_return count;
    if (!examSettings) {
        logExamSettingsFailed(examSettings.error());
        co_return count;
    }
    // A single record is wrapped in a list, so examSettings() has just one shape to offer. Any
    // other payload leaves the settings held so far in place.
    const QJsonValue value = examSettings.value().payload();
    if (value.isArray())
        announce(update({ { examSettingsField, value } }));
    else if (value.isObject())
        announce(update({ { examSettingsField, QJsonArray { value } } }));
    co_return count;
}

QCoro::Task<> SchoolStore::fetchDashboardOverview()
{
    QPointer<SchoolStore> self(this);
    // Comes before the request, so listeners see loading begin and the earlier error go while the
    // reply is still awaited.
    setDashboardLoadState(true, std::nullopt);

    auto request = m_api.get(u"/schools/dashboard/overview"_s);
    const ApiResult result = co_await request;
    if (!self)
        co_return;
    std::optional<QString> error;
    if (!result) {
        error = dashboardFailureText(result.error());
    } else {
        // The overview lies under "data" in the reply's body. Without an object there, the
        // overview already held stays.
        const QJsonValue overview = result.value().data.toObject().value(QLatin1String("data"));
        if (overview.isObject())
            setDashboardOverview(overview.toObject());
    }
    // Comes after the new overview is set, so whoever hears that loading has ended already finds
    // the new figures.
    setDashboardLoadState(false, error);
}

void SchoolStore::incrementStudentCount(bool active)
{
    const QJsonValue held = m_state.value(dashboardOverviewField);
    if (!held.isObject())
        return;
    QJsonObject overview = held.toObject();
    QJsonObject summary = overview.value(QLatin1String("summary")).toObject();
    // A missing figure counts as 0. With 120 students, 100 of them active, an active newcomer
    // gives 121 and 101, an inactive one 121 and 100.
    const auto increment
        = [&summary](QLatin1String figure) { summary.insert(figure, summary.value(figure).toDouble() + 1); };
    increment(QLatin1String("totalStudents"));
    if (active)
        increment(QLatin1String("activeStudents"));
    // The summary is a copy, so the raised figures must be put back into the overview before it is
    // set.
    overview.insert(QLatin1String("summary"), summary);
    setDashboardOverview(overview);
}

void SchoolStore::forgetSchool()
{
    QJsonObject cleared = defaultState();
    // The offline flag belongs to the computer's network, not to the user, so its present value is
    // carried over and offlineModeChanged stays silent.
    cleared.insert(isOfflineModeField, isOfflineMode());
    // The order matters: update() writes the cleared state when anything changed, so removing the
    // key first would bring a stored copy back. Signals go last, when memory is reset and the key
    // has been removed.
    const QStringList changed = update(cleared);
    m_settings.remove(storageKey);
    announce(changed);
}

QStringList SchoolStore::update(const QJsonObject &fields)
{
    // QJsonObject is walked in the order of its keys, not the caller's, and the signals follow
    // that order. After setDashboardLoadState(), for example, dashboardLoadError is announced
    // before isDashboardLoading.
    QStringList changed;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        // An equal value is skipped, so setting the same thing again causes neither a write nor a
        // signal.
        if (m_state.value(it.key()) == it.value())
            continue;
        m_state.insert(it.key(), it.value());
        changed.append(it.key());
    }
    // Written after the loop, so fields that change together are never stored halfway.
    if (!changed.isEmpty())
        PersistedDocument::write(m_settings, storageKey, m_state);
    return changed;
}

void SchoolStore::announce(const QStringList &changedFields)
{
    // Session and term share one signal. std::exchange returns the old flag, so the first of the
    // two emits; the second finds it true and falls through the remaining tests, which it does not
    // match.
    bool periodAnnounced = false;
    for (const QString &field : changedFields) {
        if (field == schoolField)
            Q_EMIT schoolChanged();
        else if (field == dashboardOverviewField)
            Q_EMIT dashboardOverviewChanged();
        else if ((field == currentSessionField || field == currentTermField)
                 && !std::exchange(periodAnnounced, true))
            Q_EMIT academicPeriodChanged();
        else if (field == classesField)
            Q_EMIT classesChanged();
        else if (field == lastSyncTimeField)
            Q_EMIT lastSyncTimeChanged();
        else if (field == isOfflineModeField)
            Q_EMIT offlineModeChanged(isOfflineMode());
        else if (field == noOfCaField)
            Q_EMIT noOfCaChanged(noOfCa());
        else if (field == schoolSettingsField)
            Q_EMIT schoolSettingsChanged();
        else if (field == examSettingsField)
            Q_EMIT examSettingsChanged();
        else if (field == isDashboardLoadingField)
            Q_EMIT dashboardLoadingChanged(isDashboardLoading());
        else if (field == dashboardLoadErrorField)
            Q_EMIT dashboardLoadErrorChanged();
    }
}
