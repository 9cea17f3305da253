#pragma once

#include "core/apitypes.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

// The fee receipt: the copy built from a transaction row, the server's receipt merged over it,
// and the lines and printed page it makes.
namespace ReceiptRules {

struct Receipt
{
    QString reference;
    QString date; // an instant, ISO 8601
    QString studentName;
    QString registrationNumber;
    QString classCode;
    QString section;
    QString term;
    QString session;
    double feeAmount = 0;
    QString method;
    QString source;
    QString tellerReference;
    QString note;
    QString recordedBy;
    double amount = 0;
    QString status;
    QJsonObject school; // schoolName, logo, motto, address, phoneNumber, email
};

// The copy a transaction row gives, with the signed-in user's school when it is a record.
Receipt fallbackCopy(const QJsonObject &transaction, const QJsonValue &userSchool);
// The server's receipt (`data` with `transaction` and `school`) over the copy.
Receipt merged(const Receipt &copy, const QJsonObject &data);

// What the receipt view shows once the server has answered, or not.
struct Loaded
{
    enum class State { Confirmed, SavedCopy, Refused };
    State state = State::SavedCopy;
    Receipt receipt;
    QString message; // the server's refusal, or the saved-copy notice
    bool printable() const { return state != State::Refused; }
};
// A server that answered (a refusal too) is believed; only an unreachable one leaves the saved copy.
Loaded loaded(const Receipt &copy, const ApiResult &result);

// The label and value lines, in order, only those with a value.
QList<std::pair<QString, QString>> lines(const Receipt &receipt);
// The receipt as printed; a saved copy says on the page that it was not confirmed online.
QString html(const Receipt &receipt, bool provisional);

} // namespace ReceiptRules
