#pragma once

#include <QList>
#include <QString>

// Paging rules shared by every paged table. Pages count from 1.
namespace Pagination {

struct Window
{
    int pageCount = 1;
    int firstRow = 0; // 1-based row number of the first row shown; 0 when there are none
    int lastRow = 0;
};

Window window(int page, int totalItems, int pageSize);

// The entries of the page-number list: page numbers, with 0 standing for "...".
QList<int> pageNumbers(int page, int pageCount);
inline constexpr int ellipsis = 0;

// "Showing 21 to 25 of 25 entries"
QString summary(const Window &window, int totalItems);

// The half-open range [begin, end) of rows shown on a page of a list held in memory.
struct Slice
{
    qsizetype begin = 0;
    qsizetype end = 0;
};
Slice slice(int page, int pageSize, qsizetype listSize);

inline const QList<int> defaultPageSizes { 10, 25, 50, 100 };

} // namespace Pagination
