/*
 * Parses one HTTP request from the front of a byte buffer, taking its body length from
 * Content-Length alone.
 */
#include "testsupport/recordedrequest.h"

#include <QList>

bool takeRequest(QByteArray &buffer, RecordedRequest &request)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // Clears what an earlier call left. When the body is still incomplete, request already holds
    // the head, so it counts only after a true result.
    request = {};
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    request.path = request.target.left(request.target.indexOf('?') < 0 ? request.target.size()
                                                                       : request.target.indexOf('?'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                   lines.at(i).mid(colon + 1).trimmed());
    }
    // A missing header counts as 0, which makes a request without a body complete at its blank
    // line.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return false;
    request.body = buffer.mid(headerEnd + 4, length);
    // What remains is the start of the next request, so a caller can loop until false. On false
    // the buffer is left whole.
    buffer.remove(0, headerEnd + 4 + length);
    return true;
}
