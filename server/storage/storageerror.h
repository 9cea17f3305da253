#pragma once

#include <stdexcept>
#include <string>

// Raised when SQLite itself fails (disk full, corrupt file, busy past the timeout).
// Request handlers never see it for bad input: they validate before they write.
class StorageError final : public std::runtime_error
{
public:
    explicit StorageError(const std::string &what)
        : std::runtime_error(what)
    { }
};
