#pragma once

#include <utility>
#include <variant>

// The outcome of an operation that can fail in an expected way: a value or an
// error, never both. Errors are values shown to the user, not exceptions.
template<typename E> struct Failure
{
    E error;
};

template<typename E> Failure(E) -> Failure<E>;

template<typename T, typename E> class Result final
{
public:
    Result(T value)
        : m_content(std::in_place_index<0>, std::move(value))
    { }
    Result(Failure<E> failure)
        : m_content(std::in_place_index<1>, std::move(failure.error))
    { }

    bool ok() const { return m_content.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_content); }
    T &value() & { return std::get<0>(m_content); }
    T &&value() && { return std::get<0>(std::move(m_content)); }
    const E &error() const & { return std::get<1>(m_content); }
    E &&error() && { return std::get<1>(std::move(m_content)); }

private:
    std::variant<T, E> m_content;
};
