#pragma once

#include "assessment/reportcards/reportcardprint.h"

#include <QJsonObject>
#include <QWidget>

class ApiClient;
class CommentsBox;
class MutationQueue;
class QTextBrowser;

// One student's card on screen: an optional heading with the name and "Print", the report sheet,
// and under it the comments box when the result can be commented.
class ReportCardView final : public QWidget
{
    Q_OBJECT

public:
    struct Context
    {
        ApiClient &api;
        MutationQueue &queue;
        QString schoolName;
        bool writesEveryComment = false;
    };

    ReportCardView(const Context &context, const QJsonObject &result, bool withHeading,
                   QWidget *parent = nullptr);

    // The result as it now stands (comments saved elsewhere, a logo fetched). The comments box is
    // built again only when the stored comments differ from what it holds, which clears its message.
    void setResult(const QJsonObject &result);
    void setLogo(const QImage &logo);

    QJsonObject result() const { return m_result; }
    QTextBrowser *sheet() const { return m_sheet; }
    CommentsBox *comments() const { return m_comments; }

Q_SIGNALS:
    void printRequested(const QJsonObject &result);
    void commentsSaved(const QString &resultId, const QJsonObject &fields);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOutSheet();
    void fitSheet();
    void buildComments();

    Context m_context;
    QJsonObject m_result;
    QImage m_logo;
    QTextBrowser *m_sheet;
    CommentsBox *m_comments = nullptr;
};
