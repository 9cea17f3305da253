#include "assessment/reportcards/reportcardprint.h"

#include "assessment/reportcards/reportcardrules.h"

#include <QTextDocument>

namespace ReportCardPrint {

QList<PrintPage> pages(const QJsonArray &results, const QString &schoolName)
{
    QList<PrintPage> printed;
    for (const QJsonValue &result : results) {
        auto document = std::make_shared<QTextDocument>();
        document->setHtml(ReportCardRules::cardHtml(result.toObject(), schoolName, false));
        printed.append(PrintHost::documentPage(std::move(document)));
    }
    return printed;
}

} // namespace ReportCardPrint
