#pragma once

#include "http/reply.h"
#include "http/replysealer.h"
#include "http/requestfingerprint.h"

#include <chrono>
#include <functional>

class RequestContext;
namespace httplib {
struct Request;
}

// Applies a signed-in write at most once per (staff member, Idempotency-Key). The client
// sends the same key with the first send of a write and with every replay, so a write
// whose reply was lost is answered again instead of being applied twice.
//
// The first successful reply is stored in the write's own transaction; a repeat of the key
// with the same request gets that reply, one with another request a 422. Refusals are not
// stored: they changed nothing, and the write may be sent again once its cause is mended.
// Stored replies are sealed: an enrolment's reply holds the new account's one-time password.
class IdempotentWrites final
{
public:
    static constexpr const char *Header = "Idempotency-Key";
    static constexpr int MaxKeyLength = 200;
    // As long as a refresh token lasts: a client that was away longer signs in again anyway.
    static constexpr std::chrono::seconds Retention = std::chrono::hours(24 * 30);

    explicit IdempotentWrites(const QByteArray &installationSecret);

    // True for a POST, PUT, PATCH or DELETE that carries the header.
    static bool applies(const httplib::Request &request);

    // Runs `write` inside one transaction that also looks up and stores the reply.
    // Throws HttpError 400 for a malformed key, 422 for a key reused for another request.
    Reply run(RequestContext &context, const std::function<Reply(RequestContext &)> &write) const;

private:
    RequestFingerprint m_fingerprint;
    ReplySealer m_sealer;
};
