/*
 * Simulates a payment gateway in the gateway_sim table and serves the checkout page on which a
 * payment is settled. A row starts in open as pending with a token; checkoutLink carries that
 * token to the browser, the GET handler shows the form, and the POST handler ends the row as
 * success or abandoned and clears the token. Both handlers go through checkedPayment, so an
 * unknown reference, a wrong token and a used one get the same 404. Callers learn the outcome by
 * reading the row again with find.
 */
#include "routes/paymentgateway.h"

#include "storage/connectionpool.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"

#include <QLocale>
#include <QUrl>

#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace PaymentGateway {

namespace {

// Stored with each new row. naira writes the matching sign without reading the stored value, so
// the two must change together.
constexpr const char *Currency = "NGN";

// Kobo are hundredths of a naira: 150050 becomes 1500.5 and is shown as ₦1,500.50. The double
// serves display only; stored amounts stay whole kobo.
QString naira(qint64 kobo)
{
    return u"₦"_s + QLocale(QLocale::English, QLocale::Nigeria).toString(double(kobo) / 100.0, 'f', 2);
}

// The title is escaped here, but the body goes in as markup, so callers must escape the values
// they put into it.
void sendPage(httplib::Response &response, int status, const QString &title, const QString &body)
{
    const QString page = u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                         "<style>body{font-family:sans-serif;max-width:28rem;margin:3rem auto;color:#0f172a}"
                         "button{padding:.6rem 1.2rem;margin-right:.5rem}</style></head>"
                         "<body><h1>%1</h1>%2</body></html>"_s.arg(title.toHtmlEscaped(), body);
    const QByteArray bytes = page.toUtf8();
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(bytes.constData(), size_t(bytes.size()), "text/html; charset=utf-8");
}

// The form names no action, so the browser posts it back to the page's own path, which leads to
// completeCheckout.
QString checkoutForm(const Payment &payment, const QString &token)
{
    // The amount can be changed on the page, so a tester can pay the wrong amount on purpose.
    return u"<p>Simulated checkout. No money moves and no network is used.</p>"
           "<p>Reference: <code>%1</code><br>Amount due: %2</p>"
           "<form method=\"post\"><input type=\"hidden\" name=\"token\" value=\"%3\">"
           "<label>Amount to pay (kobo) <input name=\"amountKobo\" value=\"%4\"></label><p>"
           "<button name=\"outcome\" value=\"success\">Pay</button>"
           "<button name=\"outcome\" value=\"abandoned\">Cancel payment</button></p></form>"_s.arg(
               payment.reference.toHtmlEscaped(), naira(payment.amountKobo).toHtmlEscaped(),
               token.toHtmlEscaped(), QString::number(payment.amountKobo));
}

std::optional<Payment> checkedPayment(Database &database, const QString &reference, const QString &token)
{
    // pendingToken is empty for an unknown or settled reference, and an empty request token would
    // equal that, so emptiness is ruled out first.
    if (token.isEmpty() || pendingToken(database, reference) != token)
        return std::nullopt;
    return find(database, reference);
}

void showCheckout(ConnectionPool &pool, const httplib::Request &request, httplib::Response &response)
{
    const QString reference = QString::fromStdString(request.matches[1]);
    const QString token = QString::fromStdString(request.get_param_value("token"));
    ConnectionPool::Lease database = pool.acquire();
    const std::optional<Payment> payment = checkedPayment(*database, reference, token);
    if (!payment) {
        sendPage(response, 404, u"Checkout not available"_s,
                 u"<p>This checkout link is unknown or has been used.</p>"_s);
        return;
    }
    sendPage(response, 200, u"Pay %1"_s.arg(naira(payment->amountKobo)), checkoutForm(*payment, token));
}

void completeCheckout(ConnectionPool &pool, const httplib::Request &request, httplib::Response &response)
{
    const QString reference = QString::fromStdString(request.matches[1]);
    const QString token = QString::fromStdString(request.get_param_value("token"));
    const bool paid = request.get_param_value("outcome") == "success";
    ConnectionPool::Lease database = pool.acquire();
    const std::optional<Payment> payment = checkedPayment(*database, reference, token);
    if (!payment) {
        sendPage(response, 404, u"Checkout not available"_s,
                 u"<p>This checkout link is unknown or has been used.</p>"_s);
        return;
    }
    // Without an amount the customer pays what is due.
    bool amountRead = !request.has_param("amountKobo");
    // toLongLong clears amountRead for text that is no number or overflows, which the check below
    // turns into a 422.
    const qint64 amountKobo = amountRead
        ? payment->amountKobo
        : QString::fromStdString(request.get_param_value("amountKobo")).toLongLong(&amountRead);
    // A cancelled checkout ignores the amount field. The token is still unspent at this point, so
    // the form can be corrected and sent again.
    if (paid && (!amountRead || amountKobo <= 0)) {
        sendPage(response, 422, u"Amount not valid"_s, checkoutForm(*payment, token));
        return;
    }
    // The token goes with the first use, so a page sent twice pays once.
    database->execute(
        "UPDATE gateway_sim SET status = ?, amount_kobo = ?, paid_at = ?, checkout_token = NULL "
        "WHERE reference = ? AND checkout_token = ?",
        { paid ? u"success"_s : u"abandoned"_s, paid ? amountKobo : payment->amountKobo,
          paid ? SqlValue(isoNow()) : SqlValue(nullptr), reference, token });
    // Two posts may both pass checkedPayment, but the token in the WHERE clause lets one of them
    // change the row, and the other sees 0 here. changes() reports the last write on this
    // connection, so no other write may come in between.
    if (database->scalar("SELECT changes()") == 0) {
        sendPage(response, 409, u"Checkout not available"_s, u"<p>This checkout link has been used.</p>"_s);
        return;
    }
    sendPage(response, 200, paid ? u"Payment complete"_s : u"Payment cancelled"_s,
             paid ? u"<p>You may close this page and verify the reference in Quillory.</p>"_s
                  : u"<p>Nothing was paid.</p>"_s);
}

} // namespace

QString newReference(const QString &prefix)
{
    // The checkout route matches letters, digits and hyphens, so a prefix with any other character
    // gives a reference whose page cannot be reached.
    return prefix + u'-' + RecordId::make().left(12).toUpper();
}

QString open(Database &database, const QString &reference, qint64 amountKobo)
{
    const QString token = RecordId::make() + RecordId::make();
    database.execute("INSERT INTO gateway_sim (reference, status, amount_kobo, currency, checkout_token, "
                     "created_at) VALUES (?, 'pending', ?, ?, ?, ?)",
                     { reference, amountKobo, QString::fromLatin1(Currency), token, isoNow() });
    return token;
}

// After a successful checkout the amount is what was paid, not what was due: a row opened with
// 500000 and paid with 400000 comes back as success with 400000. A caller must compare it with its
// own record of the amount due.
std::optional<Payment> find(Database &database, const QString &reference)
{
    Statement row = database.query(
        "SELECT reference, status, amount_kobo, currency FROM gateway_sim WHERE reference = ?",
        { reference });
    if (!row.next())
        return std::nullopt;
    return Payment { row.text(0), row.text(1), row.integer(2), row.text(3) };
}

QString pendingToken(Database &database, const QString &reference)
{
    Statement row = database.query(
        "SELECT checkout_token FROM gateway_sim WHERE reference = ? AND status = 'pending'", { reference });
    return row.next() && !row.isNull(0) ? row.text(0) : QString();
}

QString checkoutLink(const httplib::Request &request, const QString &reference, const QString &token)
{
    // Behind a TLS proxy the page is reached the way the API is.
    const bool secure = request.get_header_value("X-Forwarded-Proto") == "https";
    const QString host = QString::fromStdString(request.get_header_value("Host"));
    // All four values go into one arg call because a percent-encoded reference may hold text such
    // as %2F, which a second call would take for a placeholder.
    return u"%1://%2/sim/checkout/%3?token=%4"_s.arg(secure ? u"https"_s : u"http"_s, host,
                                                     QString::fromLatin1(QUrl::toPercentEncoding(reference)),
                                                     token);
}

// The handlers keep a reference to the pool, so it must outlive the server.
void registerCheckout(httplib::Server &server, ConnectionPool &pool)
{
    const char *pattern = R"(/sim/checkout/([A-Za-z0-9-]+))";
    server.Get(pattern, [&pool](const httplib::Request &request, httplib::Response &response) {
        showCheckout(pool, request, response);
    });
    server.Post(pattern, [&pool](const httplib::Request &request, httplib::Response &response) {
        completeCheckout(pool, request, response);
    });
}

} // namespace PaymentGateway
