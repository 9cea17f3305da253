/*
 * Keeps a time-ordered queue of failure times per account and per address and turns each queue
 * into a waiting time. refusal() records nothing, so a sign-in's outcome counts only once it is
 * reported through recordFailure() or recordSuccess(). One mutex guards both tables; waitFor() and
 * forgetOld() take no lock themselves and rely on the public method that calls them to hold it.
 */
#include "auth/signinthrottle.h"

#include <algorithm>

namespace {

// Beyond this many keys, keys whose failures have all left the window are dropped, so
// guesses at made-up addresses cannot grow the tables without bound.
constexpr qsizetype TidyAbove = 10000;

} // namespace

SignInThrottle::SignInThrottle(std::chrono::seconds window)
    : m_window(window)
{ }

std::optional<std::chrono::seconds> SignInThrottle::waitFor(QHash<QString, Failures> &counts,
                                                            const QString &key, int limit,
                                                            Clock::time_point now) const
{
    const auto found = counts.find(key);
    if (found == counts.end())
        return std::nullopt;
    Failures &failures = found.value();
    // Times are appended in order, so the expired ones sit at the front. A failure exactly one
    // window old no longer counts.
    while (!failures.empty() && failures.front() + m_window <= now)
        failures.pop_front();
    // With a limit of 5 and seven live failures, index 2 is picked below: once it expires, four
    // remain and a try is allowed.
    if (qsizetype(failures.size()) < limit)
        return std::nullopt;
    // The next try is allowed once the oldest failure that counts has left the window.
    const auto oldest = failures[failures.size() - size_t(limit)];
    // Rounded up, so a caller who waits this long is not refused again for a leftover fraction.
    const auto remaining = std::chrono::ceil<std::chrono::seconds>(oldest + m_window - now);
    return std::max(remaining, std::chrono::seconds(1));
}

std::optional<std::chrono::seconds> SignInThrottle::refusal(const QString &account, const QString &address)
{
    const std::lock_guard lock(m_mutex);
    const Clock::time_point now = Clock::now();
    const auto forAccount = waitFor(m_accounts, account, FailuresPerAccount, now);
    const auto forAddress = waitFor(m_addresses, address, FailuresPerAddress, now);
    // Both limits must be clear before a try, so the longer wait is the answer.
    if (forAccount && forAddress)
        return std::max(*forAccount, *forAddress);
    return forAccount ? forAccount : forAddress;
}

void SignInThrottle::recordFailure(const QString &account, const QString &address)
{
    const std::lock_guard lock(m_mutex);
    const Clock::time_point now = Clock::now();
    forgetOld(m_accounts, now);
    forgetOld(m_addresses, now);
    m_accounts[account].push_back(now);
    m_addresses[address].push_back(now);
}

void SignInThrottle::recordSuccess(const QString &account)
{
    const std::lock_guard lock(m_mutex);
    m_accounts.remove(account);
}

void SignInThrottle::forgetOld(QHash<QString, Failures> &counts, Clock::time_point now) const
{
    if (counts.size() <= TidyAbove)
        return;
    // The last entry is the newest; once it has expired, so has the whole queue.
    counts.removeIf([this, now](const auto &entry) {
        return entry.value().empty() || entry.value().back() + m_window <= now;
    });
}
