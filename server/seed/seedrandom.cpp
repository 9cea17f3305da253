/*
 * Draws every value from one engine, so each call moves its state on and the order of calls
 * decides what later calls return.
 */
#include "seed/seedrandom.h"

SeedRandom::SeedRandom(quint64 seed)
    : m_engine(seed)
{ }

int SeedRandom::between(int lowest, int highest)
{
    return std::uniform_int_distribution<int>(lowest, highest)(m_engine);
}

bool SeedRandom::chance(double probability)
{
    return std::bernoulli_distribution(probability)(m_engine);
}

const QString &SeedRandom::pick(const QStringList &choices)
{
    // Both bounds are inclusive, hence the - 1; the list must hold at least one choice.
    return choices.at(between(0, int(choices.size()) - 1));
}

QString SeedRandom::recordId()
{
    return hexDigits(24);
}

QString SeedRandom::hexDigits(int count)
{
    static constexpr char Digits[] = "0123456789abcdef";
    QString text(count, u'0');
    for (QChar &digit : text)
        digit = QLatin1Char(Digits[between(0, 15)]);
    return text;
}
