#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class UpdaterStore;

// "App Updates": the update service's state as a page, with its check, download and
// relaunch. The service itself checks signatures and installs; this pane only drives it.
class UpdatesPane final : public QWidget
{
    Q_OBJECT

public:
    UpdatesPane(UpdaterStore &updater, const QString &runningVersion, QWidget *parent = nullptr);

    QPushButton *checkButton() const { return m_check; }
    QPushButton *actionButton() const { return m_action; }
    QLabel *pill() const { return m_pill; }
    QLabel *stateText() const { return m_state; }
    QLabel *versionLabel() const { return m_version; }

private:
    QWidget *makeStatus(const QString &runningVersion);
    QWidget *makeFacts();
    void showState();

    UpdaterStore &m_updater;
    QPushButton *m_check;
    QLabel *m_version;
    QLabel *m_lastChecked;
    QLabel *m_pill;
    QLabel *m_state;
    QProgressBar *m_progress;
    QPushButton *m_action;
    QPlainTextEdit *m_notes;
};
