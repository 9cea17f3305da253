#pragma once

#include "core/result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The desktop shell's secure storage commands over the operating system's
// credential store, invoked by name with their arguments as a record. Core only
// knows this interface, so it never depends on the shell.
class CredentialCommands
{
public:
    static inline const QString setCommand = QStringLiteral("secure_set"); // key, value → null
    static inline const QString getCommand = QStringLiteral("secure_get"); // key → text, or null when absent
    static inline const QString deleteCommand
        = QStringLiteral("secure_delete"); // key → null, also when absent

    // The reply, or an error text that describes the failure (for the log only).
    using Reply = Result<QJsonValue, QString>;

    virtual ~CredentialCommands() = default;
    virtual QCoro::Task<Reply> invoke(QString command, QJsonObject arguments) = 0;
};
