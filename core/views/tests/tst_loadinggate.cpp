#include "core/views/loadinggate.h"

#include <QPaintEvent>
#include <QTest>

namespace {

// Keeps the region of every paint the gate receives.
class PaintRecorder final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        return QObject::eventFilter(watched, event);
    }

    QList<QRegion> regions;
};

} // namespace

class TestLoadingGate final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void animationRepaintsOnlyTheLogoAndTheDots();
};

void TestLoadingGate::animationRepaintsOnlyTheLogoAndTheDots()
{
    LoadingGate gate;
    PaintRecorder recorder;
    gate.installEventFilter(&recorder);
    gate.resize(1280, 840);
    gate.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gate));

    // The first frame covers the window; the ones after it come from the animation.
    QTRY_VERIFY(recorder.regions.size() >= 3);
    QVERIFY(recorder.regions.first().contains(gate.rect()));
    const QRect frame = recorder.regions.last().boundingRect();
    QVERIFY2(frame.width() * frame.height() * 20 < gate.width() * gate.height(),
             qPrintable(
                 QStringLiteral("an animation frame repaints %1×%2").arg(frame.width()).arg(frame.height())));
    // The logo sits centred 40 px above the middle and the dots 76 px below its centre.
    const QPoint logo(gate.width() / 2, gate.height() / 2 - 40);
    QVERIFY(frame.contains(logo));
    QVERIFY(frame.contains(logo + QPoint(0, 76 + 4)));
    // The line of text never changes.
    QVERIFY(!frame.contains(logo + QPoint(0, 76 + 22 + 10)));
}

QTEST_MAIN(TestLoadingGate)
#include "tst_loadinggate.moc"
