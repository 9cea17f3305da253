#pragma once

#include "core/signindetails.h"
#include "kit/modaldialog.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>

class QLabel;
class QPushButton;
class QTableWidget;

// Hands over new sign-in details once: a table of names, logins and temporary passwords,
// "Copy" (the clipboard is emptied again after a minute if it still holds them), "Download
// CSV" (written only where the user chooses in a save dialog) and "Done". However it is
// closed, the details are gone from it and dismissed() tells its owner.
class SignInDetailsDialog final : public QObject
{
    Q_OBJECT

public:
    static constexpr int copiedLabelMs = 1500;
    static constexpr int clipboardLifetimeMs = 60000;
    static inline const QString fileName = QStringLiteral("quillory-sign-in-details.csv");

    explicit SignInDetailsDialog(QWidget *host, QObject *parent = nullptr);
    ~SignInDetailsDialog() override;

    // Opens with these details; nothing opens for an empty list. Details shown already are added to.
    void show(const QList<SignInDetails> &details,
              const QString &title = QStringLiteral("New sign-in details"),
              const QString &loginLabel = QStringLiteral("Sign in with"));
    bool isOpen() const;
    const QList<SignInDetails> &details() const { return m_details; }

    ModalDialog *modal() const { return m_modal; }
    QTableWidget *table() const { return m_table; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *downloadButton() const { return m_download; }
    QPushButton *doneButton() const { return m_done; }
    // The save dialog while it is open.
    QFileDialog *saveDialog() const { return m_saveDialog; }

Q_SIGNALS:
    void dismissed();

private:
    void onCopyClicked();
    void onDownloadClicked();
    void writeFile(const QString &path);
    void close();

    QPointer<ModalDialog> m_modal;
    QLabel *m_warning;
    QTableWidget *m_table;
    QPushButton *m_copy;
    QPushButton *m_download;
    QPushButton *m_done;
    QPointer<QFileDialog> m_saveDialog;
    QList<SignInDetails> m_details;
    QString m_loginLabel;
};
