/*
 * Builds the clipboard text and the CSV text from the same list of sign-in details. In the CSV,
 * heading and values alike pass through csvField(), so quoting is decided in one place.
 */
#include "kit/signindetailstext.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace SignInDetailsText {

QString copied(const QList<SignInDetails> &details)
{
    QStringList lines;
    for (const SignInDetails &entry : details)
        lines.append(entry.name + u'\t' + entry.login + u'\t' + entry.temporaryPassword);
    return lines.join(u'\n');
}

QString csvField(const QString &value)
{
    QString field = value;
    // Only the first character counts: =1+1 becomes "'=1+1", and a login such as +123 gets the
    // apostrophe too.
    if (!field.isEmpty() && u"=+-@"_s.contains(field.front()))
        field.prepend(u'\'');
    // Doubling keeps a quote from ending the field early: a"b becomes "a""b".
    field.replace(u"\""_s, u"\"\""_s);
    return u'"' + field + u'"';
}

QString csv(const QList<SignInDetails> &details, const QString &loginLabel)
{
    const auto row = [](const QStringList &fields) {
        QStringList quoted;
        for (const QString &field : fields)
            quoted.append(csvField(field));
        return quoted.join(u',');
    };
    QStringList rows { row({ u"Name"_s, loginLabel, u"Temporary password"_s, u"Emailed"_s }) };
    for (const SignInDetails &entry : details)
        rows.append(
            row({ entry.name, entry.login, entry.temporaryPassword, entry.emailSent ? u"yes"_s : u"no"_s }));
    return rows.join(u'\n');
}

} // namespace SignInDetailsText
