#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>

class ModalDialog;
class QFrame;
class QLabel;
class QPushButton;

// One notice in full: headline, audience, when and by whom, the message with its line breaks,
// the attached document, and for those who may manage it Delete, Turn off or on, and Edit.
class NoticeDetailDialog final : public QObject
{
    Q_OBJECT

public:
    explicit NoticeDetailDialog(QWidget *host);
    ~NoticeDetailDialog() override;

    void show(const QJsonObject &notice, bool mayManage);
    // Shows the notice again after a change, if it is the one open.
    void update(const QJsonObject &notice);
    void close();
    bool isOpen() const;
    const QJsonObject &notice() const { return m_notice; }
    ModalDialog *modal() const { return m_modal; }

Q_SIGNALS:
    void editRequested();
    void toggleRequested();
    void deleteRequested();
    void fileRequested(const QString &address);

private:
    void fill();

    QPointer<ModalDialog> m_modal;
    QJsonObject m_notice;
    bool m_mayManage = false;
    QLabel *m_header;
    QLabel *m_meta;
    QLabel *m_message;
    QFrame *m_file;
    QPushButton *m_delete;
    QPushButton *m_toggle;
    QPushButton *m_edit;
};
