/*
 * Turns queued writes into words for the user. Kinds are added first; kindOf then matches a
 * write's method and path against them, and the describing, naming and rewording methods build on
 * that match. valuesOf supplies their data: the payload with local ids replaced by names, overlaid
 * by the display snapshot. A write without a kind still gets a generic description.
 */
#include "core/writecatalog.h"

#include "core/localrecordids.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The view points into path, which has to outlive it.
QStringView withoutQuery(const QString &path)
{
    const qsizetype query = path.indexOf(u'?');
    return query < 0 ? QStringView(path) : QStringView(path).left(query);
}

// Segment by segment, without splitting: every strip asks this of every queued write.
bool pathMatches(QStringView pattern, QStringView path)
{
    while (true) {
        const qsizetype wantedEnd = pattern.indexOf(u'/');
        const qsizetype givenEnd = path.indexOf(u'/');
        const QStringView wanted = wantedEnd < 0 ? pattern : pattern.left(wantedEnd);
        const QStringView given = givenEnd < 0 ? path : path.left(givenEnd);
        if (wanted != u"*" && wanted != given)
            return false;
        if (wantedEnd < 0 || givenEnd < 0)
            return wantedEnd < 0 && givenEnd < 0;
        pattern = pattern.mid(wantedEnd + 1);
        path = path.mid(givenEnd + 1);
    }
}

QString initialCapital(const QString &word)
{
    const QString lower = word.toLower();
    return lower.isEmpty() ? lower : lower.at(0).toUpper() + lower.mid(1);
}

} // namespace

void WriteCatalog::add(WriteKind kind)
{
    m_kinds.append(std::move(kind));
}

// The first match in the order of add wins, so a specific pattern has to be added before a
// wildcard one that also covers it.
const WriteKind *WriteCatalog::kindOf(const QueuedMutation &mutation) const
{
    const QStringView path = withoutQuery(mutation.path);
    for (const WriteKind &kind : m_kinds) {
        if (mutation.method == QLatin1String(kind.method) && pathMatches(kind.path, path))
            return &kind;
    }
    return nullptr;
}

QJsonObject WriteCatalog::valuesOf(const QueuedMutation &mutation,
                                   const QHash<QString, QString> &localNames) const
{
    return valuesOf(mutation, LocalRecordIds::referencedBy(mutation), localNames);
}

QJsonObject WriteCatalog::valuesOf(const QueuedMutation &mutation, const QStringList &references,
                                   const QHash<QString, QString> &localNames) const
{
    QJsonValue payload = mutation.payload;
    for (const QString &localId : references) {
        const QString name = localNames.value(localId, u"a record not yet created"_s);
        payload = LocalRecordIds::replacedInPayload(payload, localId, name);
    }
    QJsonObject values = payload.toObject();
    const QJsonObject snapshot = mutation.displaySnapshot.toObject();
    // Inserted last, so a snapshot field replaces the payload's field of the same key.
    for (auto field = snapshot.constBegin(); field != snapshot.constEnd(); ++field)
        values.insert(field.key(), field.value());
    return values;
}

QString WriteCatalog::describe(const QueuedMutation &mutation,
                               const QHash<QString, QString> &localNames) const
{
    if (const WriteKind *kind = kindOf(mutation); kind && kind->describe)
        return kind->describe(valuesOf(mutation, localNames));
    // CREATE and grades give "Create · Grades".
    return initialCapital(mutation.operation) + u" · "_s + initialCapital(mutation.feature);
}

// Names gathered so far feed the later writes, so a create has to stand after those it refers to;
// otherwise its values hold the placeholder from valuesOf.
QHash<QString, QString> WriteCatalog::recordNames(const QList<QueuedMutation> &mutations) const
{
    QHash<QString, QString> names;
    for (const QueuedMutation &mutation : mutations) {
        if (mutation.operation != u"CREATE"_s)
            continue;
        if (const WriteKind *kind = kindOf(mutation); kind && kind->recordName)
            names.insert(mutation.localId, kind->recordName(valuesOf(mutation, names)));
    }
    return names;
}

QString WriteCatalog::inFormWords(const QueuedMutation &mutation, const QString &message) const
{
    const WriteKind *kind = kindOf(mutation);
    if (!kind)
        return message;
    QString words = message;
    for (auto field = kind->fieldLabels.constBegin(); field != kind->fieldLabels.constEnd(); ++field) {
        // Whole names only ("closeDate" must not touch "closeDateTime"). A name that is also a
        // plain word ("session", "name") is a field only where the server quotes it.
        const QString escaped = QRegularExpression::escape(field.key());
        const bool plainWord = field.key() == field.key().toLower();
        // The back-reference asks for the same quote on both sides. The quotes are part of the
        // match, so curly ones take their place: with the label Closing date, "closeDate" becomes
        // “Closing date”. A bare closeDate is replaced too, a bare session is not.
        const QRegularExpression name(plainWord ? u"(['\"])"_s + escaped + u"\\1"_s
                                                : u"(['\"]?)\\b"_s + escaped + u"\\b\\1"_s);
        words.replace(name, u"\u201C"_s + field.value() + u"\u201D"_s);
    }
    return words;
}
