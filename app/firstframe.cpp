#include "app/firstframe.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

class FirstExposeWatcher final : public QObject
{
public:
    FirstExposeWatcher(QWindow &window, std::function<void()> work)
        : QObject(&window)
        , m_work(std::move(work))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // The frame is painted while this event is handled, and whatever it posts
            // (such as a report that it was painted) is queued on the way; two hops
            // put the work behind all of that.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            m_work();
                            deleteLater();
                        },
                        Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_work;
};

} // namespace

void afterFirstFrame(QWidget &window, std::function<void()> work)
{
    new FirstExposeWatcher(*window.windowHandle(), std::move(work));
}
