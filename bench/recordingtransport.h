#pragma once

#include "core/httptransport.h"

// Passes every request on to another transport and remembers what was sent, so
// that a floor can send exactly the same requests without the client around them.
class RecordingTransport final : public HttpTransport
{
public:
    explicit RecordingTransport(HttpTransport &inner);

    QCoro::Task<TransportResult> send(TransportRequest request) override;

    const QList<TransportRequest> &requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    HttpTransport &m_inner;
    QList<TransportRequest> m_requests;
};
