/*
 * Builds the wording of the header bar as free functions that keep no state, so they can be called
 * in any order. Record fields pass through textField, which turns a missing value into empty text,
 * and orElse then swaps empty text for a fixed fallback. Absent optionals are likewise reduced to
 * empty text first, so emptiness is the one test for "not set".
 */
#include "workspace/headertexts.h"

#include <QKeySequence>

namespace {

// A missing key and a value that is not a string both come back as empty text.
QString textField(const QJsonObject &record, const char *field)
{
    return record.value(QLatin1String(field)).toString();
}

QString orElse(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

} // namespace

QString HeaderTexts::schoolName(const QJsonObject &user, const std::optional<QJsonObject> &contextSchool)
{
    // A user record may carry only the school's id; then the school context names it.
    const QString own = textField(user.value(QLatin1String("school")).toObject(), "schoolName");
    if (!own.isEmpty())
        return own;
    const QString context = contextSchool ? textField(*contextSchool, "schoolName") : QString();
    return orElse(context, QStringLiteral("Quillory School"));
}

QString HeaderTexts::noActiveTerm()
{
    return QStringLiteral("No active term");
}

QString HeaderTexts::periodLine(const std::optional<QString> &session, const std::optional<QString> &term)
{
    const QString sessionText = session.value_or(QString());
    QString termText = term.value_or(QString());
    // A session just made current has no term yet; saying so keeps the old term from being assumed.
    if (termText.isEmpty() && !sessionText.isEmpty())
        termText = noActiveTerm();
    if (termText.isEmpty())
        return sessionText;
    const QString termPart = QStringLiteral("• ") + termText;
    return sessionText.isEmpty() ? termPart : sessionText + u' ' + termPart;
}

QString HeaderTexts::initials(const QString &name)
{
    // The fallback goes through the same cut, which gives "QU". A one-character name yields just
    // that character.
    return orElse(name, QStringLiteral("Quillory")).left(2).toUpper();
}

QString HeaderTexts::accountName(const QJsonObject &user)
{
    return orElse(textField(user, "name"), QStringLiteral("Staff Member"));
}

QString HeaderTexts::roleTag(const QJsonObject &user)
{
    return orElse(textField(user, "staffType"), QStringLiteral("Staff"));
}

QString HeaderTexts::connectedHint(const QUrl &apiBaseUrl)
{
    return QStringLiteral("Connected to ") + apiBaseUrl.toString() + u'/';
}

QString HeaderTexts::syncHint(const QUrl &apiBaseUrl, const std::optional<QString> &lastSyncTime)
{
    // Both values go in with one arg call, so a percent sign in the first is not taken for a
    // placeholder.
    return QStringLiteral("Sync with %1 (Last: %2)")
        .arg(apiBaseUrl.host(), orElse(lastSyncTime.value_or(QString()), QStringLiteral("Pending")));
}

QString HeaderTexts::paletteShortcutHint()
{
    return QKeySequence(Qt::CTRL | Qt::Key_K).toString(QKeySequence::NativeText);
}
