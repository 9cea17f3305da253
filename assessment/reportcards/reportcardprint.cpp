/*
 * Fills one text document per result with the card's HTML and wraps each as a printable page;
 * pages finds the logo by the address in the result.
 */
#include "assessment/reportcards/reportcardprint.h"

#include "assessment/reportcards/reportcardrules.h"

#include <QTextDocument>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace ReportCardPrint {

void layOut(QTextDocument &document, const QJsonObject &result, const QString &schoolName, const QImage &logo)
{
    // Added before setHtml so that the image is there when the HTML refers to it; the same null
    // check decides whether cardHtml writes the image tag.
    if (!logo.isNull())
        document.addResource(QTextDocument::ImageResource, QUrl(ReportCardRules::logoResource()), logo);
    document.setHtml(ReportCardRules::cardHtml(result, schoolName, !logo.isNull()));
}

QList<PrintPage> pages(const QJsonArray &results, const QString &schoolName, const Logos &logos)
{
    QList<PrintPage> printed;
    for (const QJsonValue &result : results) {
        auto document = std::make_shared<QTextDocument>();
        layOut(*document, result.toObject(), schoolName,
               logos.value(result["schoolInfo"_L1]["schoolLogo"_L1].toString()));
        printed.append(PrintHost::documentPage(std::move(document)));
    }
    return printed;
}

} // namespace ReportCardPrint
