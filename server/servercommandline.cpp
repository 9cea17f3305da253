/*
 * Turns the process arguments into a ServerCommandLine, or into one error message for the first
 * thing wrong with them. The parser walks the list once, taking options as name and value pairs,
 * and hands seconds and HOST:PORT texts to two helpers that write their results only on success.
 * Fields that no option touches keep the defaults of the struct. What depends on the whole line,
 * the required data directory and the choice of mode, is settled after the walk, so options may
 * come in any order.
 */
#include "servercommandline.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Enough for any benchmark, few enough that a typing slip cannot fill the disk.
constexpr int MaxDemoPayments = 10'000'000;

// Zero, negative numbers, fractions and numbers too large for 64 bits are all refused, and *out
// then keeps its earlier value.
bool parseSeconds(const QString &text, std::chrono::seconds *out)
{
    bool numeric = false;
    const qlonglong value = text.toLongLong(&numeric);
    if (!numeric || value < 1)
        return false;
    *out = std::chrono::seconds(value);
    return true;
}

bool parseListen(const QString &text, QString *host, int *port)
{
    // Splitting at the last colon leaves earlier ones in the host: "[::1]:8080" gives host "[::1]"
    // and port 8080.
    const qsizetype colon = text.lastIndexOf(u':');
    // Refuses both a missing colon (-1) and an empty host (0), as in ":8080".
    if (colon <= 0)
        return false;
    bool numeric = false;
    const int value = text.mid(colon + 1).toInt(&numeric);
    if (!numeric || value < 0 || value > 65535)
        return false;
    *host = text.left(colon);
    *port = value;
    return true;
}

} // namespace

QString ServerCommandLine::usage()
{
    // The defaults quoted here are plain text, so a changed default has to be changed here as
    // well.
    return u"Usage:\n"
           "  quillory-server --data DIR [--listen HOST:PORT] [--access-token-ttl SECONDS]\n"
           "                  [--refresh-token-ttl SECONDS] [--sign-in-failure-window SECONDS]\n"
           "                  [--applications-per-minute COUNT] [--floor-reply FILE]\n"
           "  quillory-server --data DIR --seed demo [--demo-password PASSWORD] [--demo-payments COUNT]\n"
           "\n"
           "Serves the School API under /api/v1 until SIGINT or SIGTERM. --listen defaults to\n"
           "127.0.0.1:8080; port 0 picks a free port. Tokens last 900 s (access) and 2592000 s\n"
           "(refresh) unless set. Failed sign-ins count against an account and an address\n"
           "for 900 s unless set. The public application form takes 5 applications a minute\n"
           "from one client address unless --applications-per-minute says otherwise.\n"
           "--floor-reply serves FILE at GET /api/v1/floor-reply from memory, as a benchmark's\n"
           "floor. --seed demo fills an empty DIR with a demo school and exits; --demo-payments gives\n"
           "it COUNT more fee payments, as a school with years of history.\n"_s;
}

std::optional<ServerCommandLine> ServerCommandLine::parse(const QStringList &arguments, QString *error)
{
    ServerCommandLine command;
    bool seedAsked = false;
    // Starts at 1 because argument 0 is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &name = arguments.at(i);
        // Help takes no value, so it is tested before the check for one; it returns at once,
        // leaving later arguments unread and --data not required.
        if (name == u"--help"_s || name == u"-h"_s) {
            command.mode = Mode::Help;
            return command;
        }
        if (i + 1 >= arguments.size()) {
            *error = u"%1 needs a value, or is not an option."_s.arg(name);
            return std::nullopt;
        }
        // Steps past the value, which is taken as it stands even if it begins with dashes. A
        // repeated option overwrites the earlier one.
        const QString value = arguments.at(++i);
        if (name == u"--data"_s) {
            command.options.dataDir = value;
        } else if (name == u"--listen"_s) {
            if (!parseListen(value, &command.host, &command.port)) {
                *error = u"--listen takes HOST:PORT, for example 127.0.0.1:8080."_s;
                return std::nullopt;
            }
        } else if (name == u"--seed"_s) {
            if (value != u"demo"_s) {
                *error = u"--seed knows only 'demo'."_s;
                return std::nullopt;
            }
            seedAsked = true;
        } else if (name == u"--floor-reply"_s) {
            command.options.floorReplyFile = value;
        } else if (name == u"--applications-per-minute"_s) {
            bool numeric = false;
            command.options.applicationsPerMinute = value.toInt(&numeric);
            if (!numeric || command.options.applicationsPerMinute < 1) {
                *error = u"--applications-per-minute takes a whole number of at least 1."_s;
                return std::nullopt;
            }
        } else if (name == u"--demo-password"_s) {
            command.demoPassword = value;
        } else if (name == u"--demo-payments"_s) {
            bool numeric = false;
            command.demoVolume.extraPayments = value.toInt(&numeric);
            // toInt gives 0 for unreadable or overflowing text, and 0 is a valid count here, so
            // only the flag tells "abc" from "0".
            if (!numeric || command.demoVolume.extraPayments < 0
                || command.demoVolume.extraPayments > MaxDemoPayments) {
                *error = u"--demo-payments takes a whole number from 0 to %1."_s.arg(MaxDemoPayments);
                return std::nullopt;
            }
        } else if (name == u"--access-token-ttl"_s || name == u"--refresh-token-ttl"_s
                   || name == u"--sign-in-failure-window"_s) {
            // The enclosing condition admits just three names, so the last branch can only be the
            // sign-in failure window.
            auto *lifetime = name == u"--access-token-ttl"_s ? &command.options.accessTokenLifetime
                : name == u"--refresh-token-ttl"_s           ? &command.options.refreshTokenLifetime
                                                             : &command.options.signInFailureWindow;
            if (!parseSeconds(value, lifetime)) {
                *error = u"%1 takes a whole number of seconds."_s.arg(name);
                return std::nullopt;
            }
        } else {
            *error = u"Unknown option %1."_s.arg(name);
            return std::nullopt;
        }
    }
    // Catches an empty value given to --data as well as a missing option.
    if (command.options.dataDir.isEmpty()) {
        *error = u"--data DIR is required."_s;
        return std::nullopt;
    }
    if (seedAsked)
        command.mode = Mode::SeedDemo;
    return command;
}
