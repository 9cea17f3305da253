#pragma once

#include <QString>

namespace httplib {
struct Request;
}

// The paging and search parameters every list accepts, checked before any SQL sees them.
struct ListQuery
{
    static constexpr int MaxLimit = 1000;

    int limit = 100;
    int page = 1;
    QString search; // empty when none was given

    int offset() const { return (page - 1) * limit; }
    // Wraps the search text for LIKE ... ESCAPE '\' so that % and _ match themselves.
    QString searchPattern() const;

    // Throws HttpError 400 for a limit or page that is not a positive whole number, or
    // an over-long search; a limit above MaxLimit is lowered to it.
    static ListQuery parse(const httplib::Request &request, int defaultLimit);
};
