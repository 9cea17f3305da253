#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>

// Counts failed sign-ins per account and per client address over a sliding window, so that
// guessing passwords costs a wait once a few guesses have failed. Kept in memory: a restart
// forgets the counts, which costs an attacker a restart the attacker cannot cause.
class SignInThrottle final
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int FailuresPerAccount = 5;
    // Higher than per account: a whole school may sign in from behind one address.
    static constexpr int FailuresPerAddress = 30;

    explicit SignInThrottle(std::chrono::seconds window);

    // How long the caller must wait before the next try, or empty when it may try now.
    std::optional<std::chrono::seconds> refusal(const QString &account, const QString &address);
    void recordFailure(const QString &account, const QString &address);
    // The right password forgives the account's earlier failures (not the address's).
    void recordSuccess(const QString &account);

private:
    using Failures = std::deque<Clock::time_point>;

    std::optional<std::chrono::seconds> waitFor(QHash<QString, Failures> &counts, const QString &key,
                                                int limit, Clock::time_point now) const;
    void forgetOld(QHash<QString, Failures> &counts, Clock::time_point now) const;

    std::chrono::seconds m_window;
    std::mutex m_mutex;
    QHash<QString, Failures> m_accounts;
    QHash<QString, Failures> m_addresses;
};
