#pragma once

#include "workspace/printhost.h"

#include <QHash>
#include <QImage>
#include <QJsonArray>

class QTextDocument;

// The report card as a document, on screen and on paper, and the printed pages: one per result
// row, in the order given, each the card alone (no comments box, no buttons).
namespace ReportCardPrint {

// The school's logos already fetched, by their address; an address missing here is not drawn.
using Logos = QHash<QString, QImage>;

// Lays the card out in document, with the logo when there is one.
void layOut(QTextDocument &document, const QJsonObject &result, const QString &schoolName,
            const QImage &logo);

QList<PrintPage> pages(const QJsonArray &results, const QString &schoolName, const Logos &logos = {});

} // namespace ReportCardPrint
