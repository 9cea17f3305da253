#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Seals the replies kept for repeated writes, which can carry one-time passwords, so that a
// copy of the database alone does not reveal them. Keyed with a key derived from the
// installation secret, which lives beside the database but is readable by the server alone.
class ReplySealer final
{
public:
    // `installationSecret` must be the 32-byte installation key.
    explicit ReplySealer(const QByteArray &installationSecret);
    ~ReplySealer();
    ReplySealer(const ReplySealer &) = delete;
    ReplySealer &operator=(const ReplySealer &) = delete;

    // Text for the database: a marker, then the nonce and the ciphertext in base64.
    QString seal(const QByteArray &reply) const;
    // The reply again; a reply stored before sealing began comes back as it was. None when the
    // text was sealed with another key or was changed.
    std::optional<QByteArray> open(const QString &stored) const;

private:
    QByteArray m_key;
};
