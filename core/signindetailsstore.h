#pragma once

#include "core/signindetails.h"

#include <QCoroTask>
#include <QObject>

class MutationQueue;
class SecureStorage;

// Sign-in details that replayed writes brought back while nobody was looking (a student
// enrolled offline gets a portal account when the queue sends the enrolment). They are kept
// where the session's tokens are kept, never in a log, and stay until the user has seen
// them and dismissed them, also across a restart. They belong to the account whose write
// brought them: another person signing in on this computer never sees them.
class SignInDetailsStore final : public QObject
{
    Q_OBJECT

public:
    static inline const QString storageKey = QStringLiteral("quillory-sign-in-details");

    SignInDetailsStore(MutationQueue &queue, SecureStorage &storage, QObject *parent = nullptr);

    // Reads the details an earlier run kept and did not hand over.
    QCoro::Task<> restore();
    QList<SignInDetails> waitingFor(const QString &account) const;
    // The writes they came from, in the user's words.
    QStringList sourcesFor(const QString &account) const;
    // The account's user has seen them: they are gone from this computer.
    QCoro::Task<> dismiss(QString account);

Q_SIGNALS:
    void waitingChanged();

private:
    struct Batch
    {
        QString account;
        QString source;
        QList<SignInDetails> details;
    };

    void add(const QString &write, const QList<SignInDetails> &details, const QString &account);
    QCoro::Task<> store();

    SecureStorage &m_storage;
    QList<Batch> m_batches;
};
