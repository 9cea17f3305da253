#pragma once

#include "workspace/printhost.h"

#include <QJsonArray>

// The printed report cards: one page per result row, in the order given, each the card alone
// (no comments box, no buttons).
namespace ReportCardPrint {

QList<PrintPage> pages(const QJsonArray &results, const QString &schoolName);

} // namespace ReportCardPrint
