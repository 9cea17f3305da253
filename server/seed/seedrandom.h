#pragma once

#include <QString>
#include <QStringList>

#include <random>

// A reproducible source of choices for the demo data: the same seed always gives
// the same school, so screenshots, tests and bug reports can name the same records.
class SeedRandom final
{
public:
    explicit SeedRandom(quint64 seed);

    int between(int lowest, int highest);
    bool chance(double probability);
    const QString &pick(const QStringList &choices);
    // 24 hex digits, the shape of every record id.
    QString recordId();
    QString hexDigits(int count);

private:
    std::mt19937_64 m_engine;
};
