#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <optional>

namespace QuilloryTest {

// Runs the event loop until the task has finished and returns its value. Unlike
// QCoro::waitFor it needs no default-constructible result, so tasks returning
// Result<T, E> can be awaited from test functions.
template<typename T> T waitFor(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto runner = [](QCoro::Task<T> awaited, std::optional<T> &out, QEventLoop &done) -> QCoro::Task<> {
        out.emplace(co_await std::move(awaited));
        done.quit();
    };
    auto running = runner(std::move(task), result, loop);
    if (!result)
        loop.exec();
    return std::move(*result);
}

inline void waitFor(QCoro::Task<> task)
{
    bool finished = false;
    QEventLoop loop;
    auto runner = [](QCoro::Task<> awaited, bool &done, QEventLoop &quit) -> QCoro::Task<> {
        co_await std::move(awaited);
        done = true;
        quit.quit();
    };
    auto running = runner(std::move(task), finished, loop);
    if (!finished)
        loop.exec();
}

} // namespace QuilloryTest
