/*
 * Turns a failed request into the sentence a screen shows. The failure's kind is looked at first,
 * then whether a reply came, then the text inside that reply.
 */
#include "core/errortext.h"

#include <QJsonObject>

QString serverMessage(const ApiReply &reply)
{
    const QJsonValue message = reply.data.toObject().value(QLatin1String("message"));
    return message.isString() ? message.toString() : QString();
}

QString errorText(const ApiFailure &failure, const QString &fallback)
{
    // These kinds must be tested before the missing reply: HttpClient reports an oversized reply
    // as Unreadable without attaching one, and it would otherwise be shown as being offline.
    if (failure.kind == FailureKind::NotStored || failure.kind == FailureKind::NotSendable
        || failure.kind == FailureKind::Unreadable)
        return failure.message;
    if (!failure.reply)
        return QStringLiteral("You appear to be offline. This needs an internet connection.");
    const QString message = serverMessage(*failure.reply);
    return message.isEmpty() ? fallback : message;
}

QString unreadableReplyText()
{
    return QStringLiteral("The server sent a reply Quillory could not read.");
}
