#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

// One person's new sign-in details as the server issued them: shown once, then gone.
struct SignInDetails
{
    QString name;
    QString login; // registration number, staff id or e-mail address
    QString temporaryPassword;
    bool emailSent = false;

    bool operator==(const SignInDetails &) const = default;

    // The details a create, an import or a password reset replied with: the reply's list
    // `credentials` (entries without a password left out), else the one person of a reply
    // holding `temporaryPassword`, named by its `staff` or `student` record or, failing
    // that, by the fallbacks. The reply's `data` is read when the body holds neither.
    static QList<SignInDetails> fromReply(const QJsonValue &reply, const QString &fallbackName = {},
                                          const QString &fallbackLogin = {});

    static QJsonArray toJson(const QList<SignInDetails> &details);
    static QList<SignInDetails> fromJson(const QJsonArray &stored);
};
