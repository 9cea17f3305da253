#pragma once

#include <QString>

#include <string>

class Database;
struct Reply;
namespace httplib {
struct Request;
}

// The school's audit trail: one entry per write a staff member made (or tried), and per
// sign-in. Entries name the area, a short action code, who, and whether it went through;
// their details never hold a password, a token or a payment secret from the request.
namespace ActivityLog {

struct Entry
{
    QString schoolId;
    QString staffId;
    QString module;
    QString action;
    QString details;
    bool succeeded = false;
};

// What a write route is, worked out once when it is registered.
struct WriteRoute
{
    QString module;
    QString action;
};
// The area and the action code of a route: "POST" "/branches/([^/]+)/set-main" is
// "branch" and "SET_MAIN"; a route without words after its area takes the method's
// ("CREATE", "UPDATE", "DELETE").
WriteRoute describeRoute(const std::string &method, const std::string &pattern);

// The sentence of an entry: the reply's own message (or the route's words when it has
// none), with every secret the request carried blotted out.
QString detailsOf(const WriteRoute &route, const Reply &reply, const httplib::Request &request);
// `text` with the values of the request's secret fields (passwords, tokens, card and
// payment secrets) and its bearer token replaced, wherever they appear.
QString withoutSecrets(QString text, const httplib::Request &request);

// Writes the entry. The audit trail never fails a request: a storage failure is logged.
void record(Database &database, const Entry &entry);

} // namespace ActivityLog
