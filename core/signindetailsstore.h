#pragma once

#include "core/signindetails.h"

#include <QCoroTask>
#include <QObject>

class MutationQueue;
class SecureStorage;

// Sign-in details that replayed writes brought back while nobody was looking (a student
// enrolled offline gets a portal account when the queue sends the enrolment). They are kept
// where the session's tokens are kept, never in a log, and stay until the user has seen
// them and dismissed them, also across a restart.
class SignInDetailsStore final : public QObject
{
    Q_OBJECT

public:
    static inline const QString storageKey = QStringLiteral("quillory-sign-in-details");

    SignInDetailsStore(MutationQueue &queue, SecureStorage &storage, QObject *parent = nullptr);

    // Reads the details an earlier run kept and did not hand over.
    QCoro::Task<> restore();
    const QList<SignInDetails> &waiting() const { return m_waiting; }
    // The writes they came from, in the user's words.
    const QStringList &sources() const { return m_sources; }
    // The user has seen them: they are gone from this computer.
    QCoro::Task<> dismiss();

Q_SIGNALS:
    void waitingChanged();

private:
    void add(const QString &write, const QList<SignInDetails> &details);
    QCoro::Task<> store();

    SecureStorage &m_storage;
    QList<SignInDetails> m_waiting;
    QStringList m_sources;
};
