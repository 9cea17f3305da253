#pragma once

#include <QObject>
#include <QThread>

#include <coroutine>
#include <functional>
#include <memory>

// One background thread that runs the work handed to it one piece at a time, in
// the order it was handed over. Resources bound to a thread (an SQL connection)
// are created, used and destroyed inside the work, so they never change thread.
class SerialWorker final
{
public:
    // What `co_await worker.run(context, work)` waits on. The coroutine resumes on
    // the thread of context once the work has run; if context is gone by then
    // (the program is closing), it is not resumed at all.
    class Completion final
    {
    public:
        Completion(SerialWorker &worker, QObject *context, std::function<void()> work);

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting);
        void await_resume() const noexcept { }

    private:
        SerialWorker &m_worker;
        QObject *m_context;
        std::function<void()> m_work;
    };

    explicit SerialWorker(const QString &name);
    // Finishes the work already handed over, then ends the thread.
    ~SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    // Runs work later without waiting for it.
    void post(std::function<void()> work);
    // IdlePriority lets the work run only on a processor nothing else wants.
    void setPriority(QThread::Priority priority) { m_thread.setPriority(priority); }
    Completion run(QObject *context, std::function<void()> work)
    {
        return { *this, context, std::move(work) };
    }

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_context;
};
