/*
 * Gives a route handler its request data in checked or trimmed form. The request and database are
 * held by reference and must outlive the context.
 */
#include "http/requestcontext.h"

#include <httplib.h>

RequestContext::RequestContext(const httplib::Request &request, Database &database,
                               std::optional<Principal> principal)
    : m_request(request)
    , m_database(database)
    , m_principal(std::move(principal))
{ }

const Principal &RequestContext::principal() const
{
    // Checked in debug builds; elsewhere the caller must make sure somebody is signed in.
    Q_ASSERT_X(m_principal, "RequestContext", "a public route asked who is signed in");
    return *m_principal;
}

QString RequestContext::parameter(const char *name) const
{
    return QString::fromStdString(m_request.get_param_value(name)).trimmed();
}

QString RequestContext::pathPart(size_t index) const
{
    return index < m_request.matches.size() ? QString::fromStdString(m_request.matches[index].str())
                                            : QString();
}

ListQuery RequestContext::list(int defaultLimit) const
{
    return ListQuery::parse(m_request, defaultLimit);
}

JsonBody RequestContext::body() const
{
    // Parses anew on each call, so handlers should keep the result.
    return JsonBody(m_request.body);
}
