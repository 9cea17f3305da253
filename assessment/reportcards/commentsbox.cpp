/*
 * Edits the comments of one result and saves them through the mutation queue. m_result is the last
 * saved state: updateSaveButton compares the fields with it to decide whether there is something
 * to save, and holds compares another result with it. save takes the texts, waits for the queue,
 * writes the saved texts into m_result and only then announces them, so the button and any
 * listener see the new state.
 */
#include "assessment/reportcards/commentsbox.h"

#include "assessment/reportcards/reportcardrules.h"
#include "core/apiclient.h"
#include "core/errortext.h"
#include "kit/buttons.h"
#include "kit/plainlabel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

QPlainTextEdit *commentField(const QString &placeholder, const QString &text, const QString &name,
                             QWidget *parent)
{
    auto *field = new QPlainTextEdit(text, parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setTabChangesFocus(true);
    const int lines = 2;
    // Room for two lines in the field's own font plus 18 pixels: a line spacing of 16 gives 50.
    // Longer text scrolls.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 18);
    // The server keeps 500 characters; a longer paste is cut here, visibly, not there.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field] {
        // setPlainText fires textChanged again from inside this handler; the nested run finds the
        // text at the limit and stops there. The initial text is set before the connection, so it
        // is not cut until the first edit.
        if (field->toPlainText().size() > ReportCardRules::MaxCommentLength) {
            QTextCursor cursor = field->textCursor();
            field->setPlainText(field->toPlainText().left(ReportCardRules::MaxCommentLength));
            // Replacing the whole text sends the cursor to the start, so it is moved to the end
            // for typing to go on from there.
            cursor.movePosition(QTextCursor::End);
            field->setTextCursor(cursor);
        }
    });
    return field;
}

} // namespace

CommentsBox::CommentsBox(ApiClient &api, MutationQueue &queue, const QJsonObject &result,
                         bool writesEveryComment, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_queue(queue)
    , m_result(result)
{
    setObjectName(u"commentsBox"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    QLabel *heading = PlainLabel::make(u"Comments"_s, u"commentsHeading"_s, this);
    heading->setStyleSheet(u"font-weight: 600;"_s);
    layout->addWidget(heading);
    m_teacher = commentField(u"Class teacher's comment"_s, result.value("teacherFeedback"_L1).toString(),
                             u"teacherComment"_s, this);
    layout->addWidget(m_teacher);
    connect(m_teacher, &QPlainTextEdit::textChanged, this, &CommentsBox::updateSaveButton);
    // Without this right m_head stays null, and the other methods take a null m_head to mean that
    // the head teacher's comment is not theirs to compare or send.
    if (writesEveryComment) {
        m_head = commentField(u"Head teacher's comment"_s, result.value("headTeacherComment"_L1).toString(),
                              u"headComment"_s, this);
        layout->addWidget(m_head);
        connect(m_head, &QPlainTextEdit::textChanged, this, &CommentsBox::updateSaveButton);
    }
    auto *row = new QHBoxLayout;
    m_save = Buttons::primary(u"Save comments"_s, this);
    m_save->setObjectName(u"saveComments"_s);
    row->addWidget(m_save);
    m_message = PlainLabel::make({}, u"commentsMessage"_s, this);
    m_message->setWordWrap(true);
    row->addWidget(m_message, 1);
    layout->addLayout(row);
    // Nothing awaits the returned task. The coroutine goes on after the click handler returns and
    // reports through the message and the signal.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // Needs m_save to exist, so it runs once all widgets are made.
    updateSaveButton();
}

// Compares with the saved comments, not with what is being typed, so unsaved edits don't affect
// the answer. A missing field equals an empty one.
bool CommentsBox::holds(const QJsonObject &result) const
{
    for (const char *key : { "resultId", "teacherFeedback", "headTeacherComment" }) {
        if (result.value(QLatin1StringView(key)).toString()
            != m_result.value(QLatin1StringView(key)).toString())
            return false;
    }
    return true;
}

void CommentsBox::updateSaveButton()
{
    const bool teacherChanged = m_teacher->toPlainText() != m_result.value("teacherFeedback"_L1).toString();
    const bool headChanged
        = m_head && m_head->toPlainText() != m_result.value("headTeacherComment"_L1).toString();
    m_save->setEnabled(!m_saving && (teacherChanged || headChanged));
    m_save->setText(m_saving ? u"Saving…"_s : u"Save comments"_s);
}

void CommentsBox::showMessage(const QString &text, bool problem)
{
    m_message->setText(text);
    m_message->setStyleSheet(problem ? u"color: #b91c1c;"_s : QString());
}

QCoro::Task<> CommentsBox::save()
{
    // The box can be destroyed while the save is waiting. The pointer then turns null, and no
    // member may be touched before it has been checked.
    QPointer<CommentsBox> self(this);
    const QString resultId = m_result.value("resultId"_L1).toString();
    // The texts are taken before the wait because the fields stay editable. Whatever is typed
    // meanwhile is not counted as saved and enables the button again afterwards.
    const QString teacher = m_teacher->toPlainText().trimmed();
    const std::optional<QString> head
        = m_head ? std::optional<QString>(m_head->toPlainText().trimmed()) : std::nullopt;
    // Set before the wait so that the button is disabled and a second click can't start another
    // save.
    m_saving = true;
    updateSaveButton();
    showMessage({}, false);
    auto sending = m_queue.run(m_api, ReportCardRules::commentsWrite(resultId, teacher, head));
    const WriteResult outcome = co_await sending;
    if (!self)
        co_return;
    m_saving = false;
    // m_result is left alone on failure, so the edits still count as changes and the user can try
    // again.
    if (!outcome) {
        showMessage(errorText(outcome.error(), u"Could not save comments."_s), true);
        updateSaveButton();
        co_return;
    }
    QJsonObject fields { { u"teacherFeedback"_s, teacher } };
    if (head)
        fields.insert(u"headTeacherComment"_s, *head);
    // Must come before updateSaveButton, which would otherwise compare with the old comments and
    // offer the same save again.
    for (auto field = fields.begin(); field != fields.end(); ++field)
        m_result.insert(field.key(), field.value());
    updateSaveButton();
    showMessage(outcome.value().pending ? u"Saved on this computer; will sync when online."_s
                                        : u"Comments saved."_s,
                false);
    // Comes last, so a listener that calls holds with the new fields already finds them in
    // m_result.
    Q_EMIT commentsSaved(resultId, fields);
}
