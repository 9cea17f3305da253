#pragma once

#include <QList>
#include <QString>

#include <optional>

// The banks a school may settle fees into, with the code the payment processor knows
// each by, in the order the bank chooser lists them.
namespace NigerianBanks {

struct Bank
{
    QString name;
    QString code;
};

const QList<Bank> &all();
// The code of the bank of that name, if it is one of them.
std::optional<QString> codeOf(const QString &name);

} // namespace NigerianBanks
