// The floor of Quillory's start-up and memory figures: a Qt Widgets program that
// opens one empty window of the same size and says when its first frame is
// painted, the way Quillory reports its first sign-in frame.
#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

class EmptyWindow final : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_painted)
            return;
        m_painted = true;
        // The frame is drawn once this event has been handled; report it on the next turn.
        QMetaObject::invokeMethod(
            this,
            [] {
                std::printf("milestone window-painted\n");
                std::fflush(stdout);
            },
            Qt::QueuedConnection);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    EmptyWindow window;
    window.resize(1280, 840);
    window.show();
    return QApplication::exec();
}
