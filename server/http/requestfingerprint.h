#pragma once

#include <QByteArray>
#include <QString>

namespace httplib {
struct Request;
}

// A keyed hash of what a write asks for (method, path, query parameters, body), to tell
// a repeat of a write from another write sent under the same Idempotency-Key. Keyed
// with a key derived from the installation secret, so that a copy of the database alone
// cannot be used to guess what a stored write carried (a password, for example).
class RequestFingerprint final
{
public:
    // `installationSecret` must be the 32-byte installation key.
    explicit RequestFingerprint(const QByteArray &installationSecret);
    ~RequestFingerprint();
    RequestFingerprint(const RequestFingerprint &) = delete;
    RequestFingerprint &operator=(const RequestFingerprint &) = delete;

    // Hex text. A JSON body counts by its content, not its spacing or key order.
    QString of(const httplib::Request &request) const;

private:
    QByteArray m_key;
};
