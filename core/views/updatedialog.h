#pragma once

#include "kit/modaldialog.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVariantAnimation;
class QWidget;
class RootView;
class UpdaterStore;

// The update dialog: what a release brings, its download's progress, that it
// is verified and ready, or why it failed. It shows over the window while the
// updater store says so, never over the loading gate, and cannot be closed
// while a download runs.
class UpdateDialog final : public QObject
{
    Q_OBJECT

public:
    UpdateDialog(UpdaterStore &store, RootView &root);

    bool isShown() const;
    ModalDialog *dialog() const { return m_dialog; }

private:
    void refresh();
    void refreshVisibility();
    void onCloseRequested();
    QWidget *makeBody();
    void addButtons();

    UpdaterStore &m_store;
    RootView &m_root;
    QPointer<ModalDialog> m_dialog;
    QWidget *m_body = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_errorSection = nullptr;
    QLabel *m_errorLead = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_downloadSection = nullptr;
    QLabel *m_progressText = nullptr;
    QLabel *m_sizesText = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QWidget *m_readySection = nullptr;
    QWidget *m_notesSection = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_later = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_installing = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_relaunch = nullptr;
    QPushButton *m_updateNow = nullptr;
    QVariantAnimation *m_spin = nullptr;
};
