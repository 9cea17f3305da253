/*
 * Finds the temporary ids of records created offline inside a write's path and payload, and swaps
 * them for the name the server knows the record by. Searching and replacing both recurse through
 * the JSON payload, while the path is handled as one text. A caller asks referencedBy which ids a
 * write carries, obtains the replacement from referenceFor once the create was answered, and
 * passes it to the two replacing functions, which return changed copies. No state is kept between
 * calls.
 */
#include "core/localrecordids.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QLatin1String prefix("offline-mut-");
constexpr qsizetype suffixLength = 5;

bool isBase36Lower(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
}

// The length of the local id that starts at from ("offline-mut-<digits>-<five base-36
// characters>", as QueuedMutation::newLocalId makes them), or 0 when none does. Scanned by
// hand: every waiting strip looks through every queued write's texts.
qsizetype localIdAt(QStringView text, qsizetype from)
{
    // The caller has already matched the prefix at from, so it is skipped here without a second
    // look.
    qsizetype at = from + prefix.size();
    const qsizetype digitsStart = at;
    // QChar::isDigit also accepts digits of other scripts; the check against 128 keeps to ASCII.
    while (at < text.size() && text.at(at).isDigit() && text.at(at).unicode() < 128)
        ++at;
    if (at == digitsStart || at >= text.size() || text.at(at) != u'-')
        return 0;
    ++at;
    for (qsizetype i = 0; i < suffixLength; ++i, ++at) {
        if (at >= text.size() || !isBase36Lower(text.at(at)))
            return 0;
    }
    // For "offline-mut-17-ab3k9/notes" this is 12 + 2 + 1 + 5 = 20, so the id ends before the
    // slash.
    return at - from;
}

void collect(const QString &text, QStringList &found)
{
    // The search resumes one character further on, so a prefix with no valid id behind it does not
    // hide a real id later in the text.
    for (qsizetype from = text.indexOf(prefix); from >= 0; from = text.indexOf(prefix, from + 1)) {
        if (const qsizetype length = localIdAt(text, from)) {
            const QString id = text.mid(from, length);
            if (!found.contains(id))
                found.append(id);
        }
    }
}

void collect(const QJsonValue &value, QStringList &found)
{
    if (value.isString()) {
        collect(value.toString(), found);
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collect(item, found);
    } else if (value.isObject()) {
        const QJsonObject record = value.toObject();
        // Field values are searched, field names are not. QJsonObject iterates in key order, which
        // sets the order of the ids found.
        for (auto field = record.constBegin(); field != record.constEnd(); ++field)
            collect(field.value(), found);
    }
}

// Rebuilds only what holds localId: copying a whole payload for one text is what a strip
// over a long queue would spend its time on. True when value changed.
bool replaceIn(QJsonValue &value, const QString &localId, const QString &reference)
{
    if (value.isString()) {
        const QString text = value.toString();
        if (!text.contains(localId))
            return false;
        value = QString(text).replace(localId, reference);
        return true;
    }
    bool changed = false;
    if (value.isArray()) {
        QJsonArray items = value.toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            QJsonValue item = items.at(i);
            if (replaceIn(item, localId, reference)) {
                // Replacing an item detaches the array from its shared data, so items without the
                // id are left alone.
                items.replace(i, item);
                changed = true;
            }
        }
        if (changed)
            value = items;
    } else if (value.isObject()) {
        QJsonObject record = value.toObject();
        // Changes are gathered first because inserting into record during the loop would
        // invalidate its iterators.
        QList<std::pair<QString, QJsonValue>> replacements;
        for (auto field = record.constBegin(); field != record.constEnd(); ++field) {
            QJsonValue item = field.value();
            if (replaceIn(item, localId, reference))
                replacements.append({ field.key(), item });
        }
        for (const auto &[key, item] : std::as_const(replacements))
            record.insert(key, item);
        changed = !replacements.isEmpty();
        if (changed)
            value = record;
    }
    return changed;
}

// Prefers a non-empty "_id" over "id" and turns a number into text, so { "_id": "", "id": 42 }
// gives "42". A value that is not an object reads as an empty record and gives nothing.
std::optional<QString> idOf(const QJsonValue &value)
{
    const QJsonObject record = value.toObject();
    for (const QLatin1String field : { "_id"_L1, "id"_L1 }) {
        const QJsonValue id = record.value(field);
        if (id.isString() && !id.toString().isEmpty())
            return id.toString();
        if (id.isDouble())
            return QString::number(id.toInteger());
    }
    return std::nullopt;
}

} // namespace

namespace LocalRecordIds {

QStringList referencedBy(const QString &path, const QJsonValue &payload)
{
    QStringList found;
    collect(path, found);
    collect(payload, found);
    return found;
}

QStringList referencedBy(const QueuedMutation &mutation)
{
    QStringList found = referencedBy(mutation.path, mutation.payload);
    // A write that carries its own id must not count as waiting for itself.
    found.removeAll(mutation.localId);
    return found;
}

// With the reference "7 B", "/x/offline-mut-17-ab3k9" becomes "/x/7%20B".
QString replacedInPath(const QString &path, const QString &localId, const QString &reference)
{
    // Paths carry the reference as a segment or a query value, so it travels encoded.
    return QString(path).replace(localId, QString::fromLatin1(QUrl::toPercentEncoding(reference)));
}

QJsonValue replacedInPayload(const QJsonValue &payload, const QString &localId, const QString &reference)
{
    QJsonValue replaced = payload;
    replaceIn(replaced, localId, reference);
    return replaced;
}

std::optional<QString> referenceFor(const QueuedMutation &create, const QJsonValue &reply)
{
    // When the create names a field, that field alone decides: if it is blank or not a text, the
    // server's id is not used in its place.
    if (create.referredBy) {
        const QJsonValue named = create.payload.toObject().value(*create.referredBy);
        if (named.isString() && !named.toString().trimmed().isEmpty())
            return named.toString().trimmed();
        return std::nullopt;
    }
    if (std::optional<QString> id = idOf(reply.toObject().value(u"data"_s)))
        return id;
    return idOf(reply);
}

} // namespace LocalRecordIds
