#pragma once

#include <QString>

#include <stdexcept>

// A refusal of the request itself (bad input, unknown id, missing right). The router
// turns it into a reply with this status and `message`; it never becomes a 500.
class HttpError final : public std::runtime_error
{
public:
    HttpError(int status, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_status(status)
        , m_message(message)
    { }

    int status() const { return m_status; }
    const QString &message() const { return m_message; }

private:
    int m_status;
    QString m_message;
};
