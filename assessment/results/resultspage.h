#pragma once

#include "assessment/reportcards/reportcardprint.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

class ApiClient;
class ErrorBanner;
class GenerateResultDialog;
class ModalDialog;
class MutationQueue;
class PrintHost;
class QLabel;
class QPushButton;
class RecordTable;
class ReportCardView;
class SchoolStore;

// The generated results of the school (the `results` tab without a subject class): their list,
// "Generate Result" for the heads and the exam officer, and the report cards of one student or of
// a whole class with their comments, printed one card per page. A class is always fetched whole,
// page by page.
class ResultsPage final : public QWidget
{
    Q_OBJECT

public:
    ResultsPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, PrintHost &printHost,
                const QJsonObject &user, QWidget *parent = nullptr);
    ~ResultsPage() override;

    QCoro::Task<> reload();
    // Every result of the row's class, session and term, in card order; the count note says when
    // some could not be read.
    QCoro::Task<QJsonArray> classCards(QJsonObject row);
    QCoro::Task<> openGenerateDialog();
    QCoro::Task<> openClassView(QJsonObject row);
    void openCard(const QJsonObject &row);
    void openChooser();

    int loadsRunning() const { return m_loadsRunning; }
    RecordTable *table() const { return m_table; }
    ErrorBanner *errorBanner() const { return m_error; }
    QLabel *classNote() const { return m_classNote; }
    QPushButton *generateButton() const { return m_generate; }
    QPushButton *classCardsButton() const { return m_classCards; }
    GenerateResultDialog *generateDialog() const { return m_generateDialog; }
    ModalDialog *openDialog() const;
    // The cards on screen, in their order.
    QList<ReportCardView *> cardViews() const;

private:
    QCoro::Task<> generate();
    QCoro::Task<> fetchLogo(QString address);
    void onCommentsSaved(const QString &resultId, const QJsonObject &fields);
    ModalDialog *newDialog(const QString &title);
    ReportCardView *cardView(const QJsonObject &row, bool withHeading, QWidget *parent);
    void print(const QJsonArray &rows, const QString &documentName);
    QString schoolNameFor(const QJsonObject &row) const;

    ApiClient &m_api;
    MutationQueue &m_queue;
    SchoolStore &m_school;
    PrintHost &m_printHost;
    QJsonObject m_user;
    QJsonArray m_rows;
    ReportCardPrint::Logos m_logos;
    QSet<QString> m_logosAsked;
    int m_loadsRunning = 0;

    ErrorBanner *m_error;
    QLabel *m_classNote;
    QPushButton *m_refresh;
    QPushButton *m_classCards;
    QPushButton *m_generate;
    RecordTable *m_table;
    GenerateResultDialog *m_generateDialog = nullptr;
    // The one report card dialog open at a time (a card, a class, the chooser).
    QPointer<ModalDialog> m_dialog;
};
