#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <memory>
#include <utility>

// One background thread that runs the work handed to it one piece at a time, in
// the order it was handed over. Resources bound to a thread (an SQL connection)
// are created, used and destroyed inside the work, so they never change thread.
class SerialWorker final
{
public:
    explicit SerialWorker(const QString &name);
    // Finishes the work already handed over, then ends the thread.
    ~SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    // The future finishes once the work has run. Results travel through what the
    // work captures, so that a future finished without running (at shutdown)
    // never has a result to be read.
    template<typename Work> QFuture<void> submit(Work work)
    {
        auto promise = std::make_shared<QPromise<void>>();
        QFuture<void> future = promise->future();
        QMetaObject::invokeMethod(
            m_context.get(),
            [promise, work = std::move(work)]() mutable {
                promise->start();
                work();
                promise->finish();
            },
            Qt::QueuedConnection);
        return future;
    }

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_context;
};
