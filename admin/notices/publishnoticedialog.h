#pragma once

#include "kit/formdialog.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Publish Campus Announcement": audience, the class of a class broadcast, headline,
// message and one optional attached file.
class PublishNoticeDialog final : public FormDialog
{
    Q_OBJECT

public:
    // isOffline: whether the client is offline now, asked when the form is checked.
    PublishNoticeDialog(QWidget *host, std::function<bool()> isOffline);

    // The audiences the signed-in user may publish to, with the preselected one.
    void setAudiences(const QJsonObject &user);
    // The school's classes, labelled by code and arm, valued by id.
    void setClasses(const QJsonArray &classes);
    // A file as if chosen in the file dialog; empty removes it.
    void setFile(const QString &path);

    QString audience() const;
    QString classId() const;
    QString header() const;
    QString message() const;
    QString file() const { return m_file; }
    QPushButton *chooseFileButton() const { return m_choose; }

private:
    QString problem() override;
    void clearFields() override;
    void showClassChooser();
    void chooseFile();

    std::function<bool()> m_isOffline;
    QComboBox *m_audience;
    QLabel *m_classLabel;
    QComboBox *m_class;
    QLineEdit *m_header;
    QPlainTextEdit *m_message;
    QPushButton *m_choose;
    QLabel *m_fileName;
    QPushButton *m_removeFile;
    QString m_file;
};
