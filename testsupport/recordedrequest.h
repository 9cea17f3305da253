#pragma once

#include <QByteArray>
#include <QHash>

// One HTTP/1.1 request as a test server received it.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // exactly as it came on the request line, query included
    QByteArray path; // the target without its query string
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// Takes one complete request from the front of buffer; false while more bytes are needed.
bool takeRequest(QByteArray &buffer, RecordedRequest &request);
