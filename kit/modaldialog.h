#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// A dialog drawn inside the main window: a dimmed, blurred backdrop over the
// whole window and a centred panel with a title, a close button, a scrolling
// body and an optional footer of buttons. Pressing the backdrop, the close
// button or Escape emits closeRequested(); the screen decides what closing means.
// Return presses the focused button, else the default one. When it closes, the
// focus goes back to what had it before it opened.
class ModalDialog final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int normalWidth = 540;
    static constexpr int wideWidth = 880;

    ModalDialog(QWidget *host, const QString &title, bool wide = false);
    // Gone while open (its screen closed): the window takes input again.
    ~ModalDialog() override;

    void setTitle(const QString &title);
    void setBody(QWidget *body);
    void addFooterWidget(QWidget *widget);
    // The button Return presses wherever the focus is in the dialog.
    void setDefaultButton(QPushButton *button);
    // Scrolls the body, when it must scroll, until widget is in view (a problem under a long form).
    void ensureVisible(QWidget *widget);

    void open();
    bool isOpen() const { return isVisible(); }
    QFrame *panel() const { return m_panel; }

Q_SIGNALS:
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePanel();
    void setHostInert(bool inert);
    void returnFocus();

    QPointer<QWidget> m_host;
    QWidget *m_window;
    QFrame *m_panel;
    QLabel *m_title;
    QScrollArea *m_scroll;
    QVBoxLayout *m_body;
    QFrame *m_footer;
    QHBoxLayout *m_footerButtons;
    QPixmap m_backdrop;
    QList<QPointer<QWidget>> m_disabled;
    QPointer<QPushButton> m_defaultButton;
    QPointer<QWidget> m_opener;
    int m_panelWidth;
};
