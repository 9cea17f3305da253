/*
 * Stateless paging arithmetic: page counts and row numbers for the summary, the page-number list,
 * and row ranges for lists in memory. Only slice() clamps its result for a page past the end; the
 * others use page as given.
 */
#include "kit/pagination.h"

#include <algorithm>

namespace Pagination {

Window window(int page, int totalItems, int pageSize)
{
    const int size = std::max(1, pageSize);
    const int total = std::max(0, totalItems);
    Window result;
    // Rounds up, with one page even for no rows: 25 items at 10 a page give (25 + 9) / 10 = 3, and
    // page 3 then shows rows 21 to 25.
    result.pageCount = std::max(1, (total + size - 1) / size);
    result.firstRow = total == 0 ? 0 : (page - 1) * size + 1;
    result.lastRow = std::min(total, page * size);
    return result;
}

QList<int> pageNumbers(int page, int pageCount)
{
    if (pageCount <= 5) {
        QList<int> all;
        for (int number = 1; number <= pageCount; ++number)
            all.append(number);
        return all;
    }
    // With 10 pages, page 2 gives 1 2 3 4 ... 10, page 5 gives 1 ... 4 5 6 ... 10, and page 9
    // gives 1 ... 7 8 9 10.
    if (page <= 3)
        return { 1, 2, 3, 4, ellipsis, pageCount };
    if (page >= pageCount - 2)
        return { 1, ellipsis, pageCount - 3, pageCount - 2, pageCount - 1, pageCount };
    return { 1, ellipsis, page - 1, page, page + 1, ellipsis, pageCount };
}

QString summary(const Window &window, int totalItems)
{
    return QStringLiteral("Showing %1 to %2 of %3 entries")
        .arg(window.firstRow)
        .arg(window.lastRow)
        .arg(totalItems);
}

Slice slice(int page, int pageSize, qsizetype listSize)
{
    const qsizetype size = std::max(1, pageSize);
    // Page 3 of 25 rows at 10 a page gives [20, 25); page 4 gives the empty range [25, 25).
    const qsizetype begin = std::clamp<qsizetype>((page - 1) * size, 0, listSize);
    return { begin, std::min(listSize, begin + size) };
}

} // namespace Pagination
