#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

// Lets each caller (a client address) make a few requests per fixed window, for routes anybody
// may call without signing in. Memory stays bounded: addresses whose window has ended are
// forgotten at least once a window, and while the table holds `keys` addresses that are all
// still counting, a newcomer waits as an address at its limit does.
class RateLimiter final
{
public:
    using Clock = std::chrono::steady_clock;

    struct Rule
    {
        int requests = 5;
        std::chrono::seconds window = std::chrono::minutes(1);
        qsizetype keys = 10000;
    };

    // now: where the time comes from; tests pass a clock of their own.
    explicit RateLimiter(Rule rule, std::function<Clock::time_point()> now = &Clock::now);

    // Counts one request of key: empty when it may go ahead, else how long until it may.
    std::optional<std::chrono::seconds> take(const QString &key);
    // The addresses remembered now.
    qsizetype keysKept() const;

private:
    struct Window
    {
        Clock::time_point start;
        int used = 0;
    };

    bool ended(const Window &window, Clock::time_point now) const;
    std::chrono::seconds untilEnd(const Window &window, Clock::time_point now) const;
    void forgetEnded(Clock::time_point now);

    Rule m_rule;
    std::function<Clock::time_point()> m_now;
    mutable std::mutex m_mutex;
    QHash<QString, Window> m_windows;
    Clock::time_point m_lastTidy;
};
