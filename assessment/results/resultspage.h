#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class ApiClient;
class ErrorBanner;
class PrintHost;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class RecordTable;
class SchoolStore;

// The generated results of the school (the `results` tab without a subject class): their list,
// "Generate Result" for the heads and the exam officer, and the report cards of one student or of
// a whole class, printed one card per page. A class is always fetched whole, page by page.
class ResultsPage final : public QWidget
{
    Q_OBJECT

public:
    ResultsPage(ApiClient &api, SchoolStore &school, PrintHost &printHost, const QJsonObject &user,
                QWidget *parent = nullptr);

    QCoro::Task<> reload();
    // Every result of the row's class, session and term, in card order; the count note says when
    // some could not be read.
    QCoro::Task<QJsonArray> classCards(QJsonObject row);
    QCoro::Task<> generate(QString sessionId, QString termId, QString classId);

    int loadsRunning() const { return m_loadsRunning; }
    RecordTable *table() const { return m_table; }
    ErrorBanner *errorBanner() const { return m_error; }
    QLabel *classNote() const { return m_classNote; }
    QLabel *generateMessage() const { return m_generateMessage; }
    QPushButton *generateButton() const { return m_generate; }

private:
    void openCard(const QJsonObject &row);
    QCoro::Task<> printClass(QJsonObject row);
    QCoro::Task<> openGenerateDialog();
    QString schoolNameFor(const QJsonObject &row) const;

    ApiClient &m_api;
    SchoolStore &m_school;
    PrintHost &m_printHost;
    QJsonObject m_user;
    int m_loadsRunning = 0;

    ErrorBanner *m_error;
    QLabel *m_classNote;
    QLabel *m_generateMessage;
    QPushButton *m_refresh;
    QPushButton *m_generate;
    RecordTable *m_table;
    QDialog *m_generateDialog = nullptr;
};
