#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class WorkspaceStore;

// The overlay that jumps to a page or runs a command by typing part of its
// title. It shows while the workspace store says it is open; the typed text
// stays for the next time it opens. Up and Down move the highlight through the
// entries listed, Return runs the highlighted one.
class CommandPalette final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 640;
    static constexpr int maximumPanelHeight = 600;

    explicit CommandPalette(WorkspaceStore &workspace, QWidget *parent);

    QLineEdit *input() const { return m_input; }
    // The entries now listed, in order.
    QList<QPushButton *> visibleEntries() const;
    // The entry Return runs, if any is listed.
    QPushButton *highlightedEntry() const;

Q_SIGNALS:
    void syncRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *makeEntry(const QString &title, const QString &category);
    void applyOpen(bool open);
    void filter(const QString &text);
    void placePanel();
    void highlight(qsizetype visibleIndex);
    void moveHighlight(int step);

    WorkspaceStore &m_workspace;
    QFrame *m_panel;
    QLineEdit *m_input;
    QLabel *m_noMatch;
    QList<QPushButton *> m_entries;
    QPushButton *m_highlighted = nullptr;
    QPointer<QWidget> m_returnFocusTo;
};
