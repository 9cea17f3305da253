#pragma once

#include <QScrollArea>

class QVBoxLayout;

// The frame of a screen: its content centred up to a maximum width, spaced
// vertically, scrolling on its own, and fading in when first shown.
class PageShell final : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int maximumContentWidth = 1240;

    explicit PageShell(QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_content; }
    void addWidget(QWidget *widget, int stretch = 0);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *m_content;
    bool m_faded = false;
};
