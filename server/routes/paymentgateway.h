#pragma once

#include <QString>

#include <optional>

class ConnectionPool;
class Database;
namespace httplib {
struct Request;
class Server;
} // namespace httplib

// The payment gateway as this server simulates it, without a network: a table of references with
// the gateway's status, amount (kobo) and currency, and a checkout page of the server's own where a
// simulated customer pays. A reference is paid only through its checkout page, which a one-time
// token opens; nothing else changes a gateway entry. No gateway secret exists anywhere.
namespace PaymentGateway {

struct Payment
{
    QString reference;
    QString status; // "pending" until the checkout, then "success" or "abandoned"
    qint64 amountKobo = 0;
    QString currency;
};

// Starts a checkout of `amountKobo` naira-kobo for a new reference and returns the one-time token
// that opens its page.
QString open(Database &database, const QString &reference, qint64 amountKobo);
// A fresh payment reference with the given prefix ("PSK", "QLR-SUB").
QString newReference(const QString &prefix);
std::optional<Payment> find(Database &database, const QString &reference);
// The checkout token of a reference still waiting for its payment, empty once used.
QString pendingToken(Database &database, const QString &reference);
// The address of the checkout page on this server, as the caller reached the server.
QString checkoutLink(const httplib::Request &request, const QString &reference, const QString &token);
// Serves /sim/checkout/<reference>: the page (GET) and the simulated payment (POST).
void registerCheckout(httplib::Server &server, ConnectionPool &pool);

} // namespace PaymentGateway
