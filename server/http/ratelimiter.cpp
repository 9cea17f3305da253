/*
 * Keeps a request count per key for a window that starts at the key's first request, not on a
 * clock boundary. take looks the key up, starts its window afresh or refuses it, and forgetEnded
 * relies on the mutex that take holds.
 */
#include "http/ratelimiter.h"

#include <algorithm>

// m_now is declared before m_lastTidy, so the clock is already in place when it is called here.
RateLimiter::RateLimiter(Rule rule, std::function<Clock::time_point()> now)
    : m_rule(rule)
    , m_now(std::move(now))
    , m_lastTidy(m_now())
{ }

bool RateLimiter::ended(const Window &window, Clock::time_point now) const
{
    return window.start + m_rule.window <= now;
}

std::chrono::seconds RateLimiter::untilEnd(const Window &window, Clock::time_point now) const
{
    // Rounded up so that the wait reaches the window's end: 12.3 s left gives 13.
    const auto remaining = std::chrono::ceil<std::chrono::seconds>(window.start + m_rule.window - now);
    return std::max(remaining, std::chrono::seconds(1));
}

void RateLimiter::forgetEnded(Clock::time_point now)
{
    m_windows.removeIf([this, now](const auto &entry) { return ended(entry.value(), now); });
    m_lastTidy = now;
}

std::optional<std::chrono::seconds> RateLimiter::take(const QString &key)
{
    const std::lock_guard lock(m_mutex);
    const Clock::time_point now = m_now();
    // Once a window, or when full: what is kept is never more than a window's addresses.
    if (now - m_lastTidy >= m_rule.window || m_windows.size() >= m_rule.keys)
        forgetEnded(now);
    auto found = m_windows.find(key);
    if (found == m_windows.end()) {
        if (m_windows.size() >= m_rule.keys) {
            // Windows are equally long, so the oldest one ends first and frees the next place.
            const auto first = std::min_element(
                m_windows.cbegin(), m_windows.cend(),
                [](const Window &left, const Window &right) { return left.start < right.start; });
            return untilEnd(*first, now);
        }
        found = m_windows.insert(key, Window { now, 0 });
    } else if (ended(found.value(), now)) {
        found.value() = Window { now, 0 };
    }
    // A refused request is not counted and does not lengthen the wait.
    if (found->used >= m_rule.requests)
        return untilEnd(found.value(), now);
    ++found->used;
    return std::nullopt;
}

qsizetype RateLimiter::keysKept() const
{
    const std::lock_guard lock(m_mutex);
    return m_windows.size();
}
