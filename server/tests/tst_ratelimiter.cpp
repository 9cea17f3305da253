// The limit on public routes, on a clock the test moves: a few requests per address and window,
// the wait it names, addresses kept apart, and memory that does not grow with new addresses.
#include "http/ratelimiter.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A clock that stands still until the test moves it.
struct TestClock
{
    RateLimiter::Clock::time_point now = RateLimiter::Clock::time_point(1000h);

    std::function<RateLimiter::Clock::time_point()> source()
    {
        return [this] { return now; };
    }
};

} // namespace

class RateLimiterTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFewRequestsPerWindowThenTheRestOfTheWindow();
    void addressesCountApart();
    void endedWindowsAreForgotten();
    void aFullTableMakesNewcomersWait();
};

void RateLimiterTest::aFewRequestsPerWindowThenTheRestOfTheWindow()
{
    TestClock clock;
    RateLimiter limiter({ 3, 60s, 100 }, clock.source());
    for (int request = 1; request <= 3; ++request)
        QVERIFY2(!limiter.take(u"203.0.113.7"_s), qPrintable(u"request %1"_s.arg(request)));
    clock.now += 20s;
    QCOMPARE(limiter.take(u"203.0.113.7"_s), std::optional(40s));
    // A part of a second left is named as a whole second.
    clock.now += 39s + 500ms;
    QCOMPARE(limiter.take(u"203.0.113.7"_s), std::optional(1s));
    // Refusals do not lengthen the wait: the window began with the first request.
    clock.now += 500ms;
    QVERIFY(!limiter.take(u"203.0.113.7"_s));
    QVERIFY(!limiter.take(u"203.0.113.7"_s));
    QVERIFY(!limiter.take(u"203.0.113.7"_s));
    QVERIFY(limiter.take(u"203.0.113.7"_s));
}

void RateLimiterTest::addressesCountApart()
{
    TestClock clock;
    RateLimiter limiter({ 1, 60s, 100 }, clock.source());
    QVERIFY(!limiter.take(u"203.0.113.7"_s));
    QVERIFY(limiter.take(u"203.0.113.7"_s));
    QVERIFY(!limiter.take(u"198.51.100.20"_s));
    QVERIFY(!limiter.take(u"2001:db8::1"_s));
}

void RateLimiterTest::endedWindowsAreForgotten()
{
    TestClock clock;
    RateLimiter limiter({ 5, 60s, 100000 }, clock.source());
    for (int address = 0; address < 500; ++address)
        limiter.take(u"10.0.%1.%2"_s.arg(address / 256).arg(address % 256));
    QCOMPARE(limiter.keysKept(), 500);
    clock.now += 61s;
    QVERIFY(!limiter.take(u"203.0.113.7"_s));
    QCOMPARE(limiter.keysKept(), 1);
}

void RateLimiterTest::aFullTableMakesNewcomersWait()
{
    TestClock clock;
    RateLimiter limiter({ 5, 60s, 3 }, clock.source());
    QVERIFY(!limiter.take(u"10.0.0.1"_s));
    clock.now += 10s;
    QVERIFY(!limiter.take(u"10.0.0.2"_s));
    QVERIFY(!limiter.take(u"10.0.0.3"_s));
    // Every address kept is still counting, so a fourth would be memory without bound.
    QCOMPARE(limiter.take(u"10.0.0.4"_s), std::optional(50s));
    QCOMPARE(limiter.keysKept(), 3);
    // Those known go on as before.
    QVERIFY(!limiter.take(u"10.0.0.2"_s));
    // Once the first window ends, its place is free.
    clock.now += 50s;
    QVERIFY(!limiter.take(u"10.0.0.4"_s));
    QCOMPARE(limiter.keysKept(), 3);
}

QTEST_GUILESS_MAIN(RateLimiterTest)
#include "tst_ratelimiter.moc"
