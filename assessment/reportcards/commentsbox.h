#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QWidget>

class ApiClient;
class MutationQueue;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The comments under one report card: the class teacher's and, for heads and the exam officer,
// the head teacher's. A save goes through the queue; sent or kept on this computer, the fields
// saved are announced so that every card showing the result takes them at once.
class CommentsBox final : public QWidget
{
    Q_OBJECT

public:
    CommentsBox(ApiClient &api, MutationQueue &queue, const QJsonObject &result, bool writesEveryComment,
                QWidget *parent = nullptr);

    QCoro::Task<> save();
    // Whether the box was made for this result with these saved comments.
    bool holds(const QJsonObject &result) const;

    QPlainTextEdit *teacherComment() const { return m_teacher; }
    QPlainTextEdit *headComment() const { return m_head; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *message() const { return m_message; }

Q_SIGNALS:
    // The result's stored fields as they now stand (sent, or waiting on this computer).
    void commentsSaved(const QString &resultId, const QJsonObject &fields);

private:
    void updateSaveButton();
    void showMessage(const QString &text, bool problem);

    ApiClient &m_api;
    MutationQueue &m_queue;
    QJsonObject m_result;
    bool m_saving = false;

    QPlainTextEdit *m_teacher;
    QPlainTextEdit *m_head = nullptr;
    QPushButton *m_save;
    QLabel *m_message;
};
