/*
 * Reads paging and search parameters from a request and prepares the search text for SQL LIKE.
 * Numbers too large are lowered to a ceiling, while malformed ones are refused.
 */
#include "http/listquery.h"

#include "http/httperror.h"

#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// With this and MaxLimit the largest offset is 999999 * 1000 = 999999000, which still fits an int.
constexpr int MaxPage = 1000000;
constexpr int MaxSearchLength = 200;

int positiveNumber(const httplib::Request &request, const char *name, int fallback, int ceiling)
{
    if (!request.has_param(name))
        return fallback;
    const QString text = QString::fromStdString(request.get_param_value(name)).trimmed();
    bool numeric = false;
    const qlonglong value = text.toLongLong(&numeric);
    if (!numeric || value < 1)
        throw HttpError(400, u"'%1' must be a whole number of at least 1."_s.arg(QLatin1StringView(name)));
    // Lowered while still 64 bits wide, so the cast cannot overflow: limit=5000 gives 1000.
    return int(std::min<qlonglong>(value, ceiling));
}

} // namespace

QString ListQuery::searchPattern() const
{
    QString escaped = search;
    // The backslash goes first, or those added for % and _ would be doubled in turn. A search for
    // 50% becomes %50\%%, and an empty one %%, which matches any text.
    escaped.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
    return u'%' + escaped + u'%';
}

ListQuery ListQuery::parse(const httplib::Request &request, int defaultLimit)
{
    ListQuery query;
    query.limit = positiveNumber(request, "limit", defaultLimit, MaxLimit);
    query.page = positiveNumber(request, "page", 1, MaxPage);
    query.search = QString::fromStdString(request.get_param_value("search")).trimmed();
    if (query.search.size() > MaxSearchLength)
        throw HttpError(400, u"'search' must be at most %1 characters long."_s.arg(MaxSearchLength));
    return query;
}
