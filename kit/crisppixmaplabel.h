#pragma once

#include <QLabel>
#include <QPixmap>

#include <functional>

// A label whose picture is drawn for the screen it is shown on. A pixmap made for one
// device pixel ratio is blurred on a screen with a higher one, so when the window moves to
// such a screen (or the screen's scale changes) the label draws its picture again.
class CrispPixmapLabel final : public QLabel
{
    Q_OBJECT

public:
    // Draws the picture at the logical size the label shows, for the ratio given.
    using Painter = std::function<QPixmap(qreal devicePixelRatio)>;

    explicit CrispPixmapLabel(Painter painter, QWidget *parent = nullptr);

    // Another picture (the sidebar's logo when it folds), drawn at once.
    void setPainter(Painter painter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void draw(qreal devicePixelRatio);

    Painter m_painter;
    qreal m_drawnFor = 0;
};
