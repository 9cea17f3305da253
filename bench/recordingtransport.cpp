#include "bench/recordingtransport.h"

RecordingTransport::RecordingTransport(HttpTransport &inner)
    : m_inner(inner)
{ }

QCoro::Task<TransportResult> RecordingTransport::send(TransportRequest request)
{
    m_requests.append(request);
    // Awaited by name: g++ 12 destroys temporaries inside a co_await expression twice.
    auto sending = m_inner.send(std::move(request));
    co_return co_await sending;
}
