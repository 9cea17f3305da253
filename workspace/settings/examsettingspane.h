#pragma once

#include "kit/listload.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QWidget>

class ApiClient;
class ErrorBanner;
class ExamSettingsDialog;
class QPushButton;
class RecordTable;
class SettingsMessage;

// "Exam Settings": the CA and exam portals of each term, opened and closed here and
// by date; the server keeps and enforces the state shown.
class ExamSettingsPane final : public QWidget
{
    Q_OBJECT

public:
    ExamSettingsPane(ApiClient &api, SettingsMessage &message, QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);
    int loadsRunning() const { return m_loadsRunning; }

    RecordTable *table() const { return m_table; }
    ErrorBanner *errorBanner() const { return m_error; }
    QPushButton *createButton() const { return m_create; }
    ExamSettingsDialog *dialog() const { return m_dialog; }

private:
    QList<struct RecordColumn> columns();
    QWidget *portalCell(const QJsonObject &record, const char *portal, QWidget *parent) const;
    QWidget *actionsCell(const QJsonObject &record, QWidget *parent);
    // The record as the server now holds it, in place of the one shown.
    void replaceRecord(const QJsonObject &record);

    QCoro::Task<> openCreate();
    QCoro::Task<> save();
    QCoro::Task<> switchPortal(QJsonObject record, QString portal);
    QCoro::Task<> remove(QJsonObject record);

    ApiClient &m_api;
    SettingsMessage &m_message;
    ErrorBanner *m_error;
    QPushButton *m_create;
    RecordTable *m_table;
    ExamSettingsDialog *m_dialog;
    ListLoad m_load;
    int m_loadsRunning = 0;
};
