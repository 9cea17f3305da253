/*
 * Builds the frame of a screen and carries its writes from the click to the message that tells how
 * they ended. The header goes in first; actions and notices are made only when the derived screen
 * asks for them, and stay null until then. The three write coroutines share one course: clear the
 * write notice, wait for the reply, check that the screen still exists, then report. They
 * therefore need addWriteNotice() to have been called, which is asserted. Reads are counted
 * separately, by a guard object that lives as long as the reading coroutine.
 */
#include "kit/screenpage.h"

#include "assets/assets.h"
#include "core/errortext.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/colors.h"
#include "kit/errorbanner.h"
#include "kit/formwrite.h"
#include "kit/icontint.h"
#include "kit/messagebox.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ScreenPage::ScreenPage(ApiClient &api, MutationQueue &queue, const Heading &heading, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_queue(queue)
    , m_refusalTitle(heading.title)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new PageShell(this);
    layout->addWidget(m_shell);
    m_header = new PageHeader(heading.icon, heading.title, heading.subtitle, this);
    m_shell->addWidget(m_header);
}

QPushButton *ScreenPage::addRefreshAction(const QString &objectName, const QString &text,
                                          const QString &toolTip)
{
    m_header->addAction(makeRefreshAction(objectName, text, toolTip, m_header));
    return m_refresh;
}

// Sets m_refresh and its spinner, which showRefreshing() later drives, so a screen has one refresh
// action: a second call would leave the first button without its spinner control.
QPushButton *ScreenPage::makeRefreshAction(const QString &objectName, const QString &text,
                                           const QString &toolTip, QWidget *parent)
{
    m_refresh = Buttons::secondary(text, parent);
    m_refresh->setObjectName(objectName);
    m_refresh->setIcon(IconTint::icon(Assets::icon(u"refresh"_s), Colors::indigo));
    if (!toolTip.isEmpty()) {
        m_refresh->setToolTip(toolTip);
        m_refresh->setAccessibleName(toolTip);
    }
    m_refreshSpinner = new ButtonSpinner(m_refresh);
    return m_refresh;
}

QPushButton *ScreenPage::addCreateAction(const QString &objectName, const QString &text)
{
    QPushButton *button = Buttons::primary(text, m_header);
    button->setObjectName(objectName);
    button->setIcon(IconTint::icon(Assets::icon(u"plus"_s), Colors::surface));
    m_header->addAction(button);
    return button;
}

void ScreenPage::showRefreshing(bool running)
{
    // A screen without a refresh action may still call this around its loads.
    if (!m_refreshSpinner)
        return;
    if (running)
        m_refreshSpinner->start({});
    else
        m_refreshSpinner->stop();
}

void ScreenPage::addErrorBanner()
{
    m_error = new ErrorBanner(this);
    m_shell->addWidget(m_error);
}

void ScreenPage::addOfflineNotice()
{
    m_offline = new OfflineNotice(this);
    m_shell->addWidget(m_offline);
}

void ScreenPage::addWriteNotice()
{
    m_written = new WriteNotice(this);
    m_shell->addWidget(m_written);
}

ScreenPage::LoadRunning::LoadRunning(ScreenPage *screen)
    : m_screen(screen)
{
    ++screen->m_loadsRunning;
}

ScreenPage::LoadRunning::~LoadRunning()
{
    // The screen may have been destroyed while the coroutine was suspended; its counter went with
    // it, so there is nothing left to lower.
    if (m_screen)
        --m_screen->m_loadsRunning;
}

void ScreenPage::reportRefusal(const QString &text, const QString &title)
{
    QMessageBox *box = MessageBox::make(QMessageBox::Warning, title.isEmpty() ? m_refusalTitle : title, text,
                                        QMessageBox::Ok, this);
    box->setObjectName(u"actionRefused"_s);
    // The server's message is shown as it was written, never as markup.
    box->setTextFormat(Qt::PlainText);
    // open() returns before the user answers, so the box has to outlive this call and deletes
    // itself once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// The write and the texts are taken by value because a coroutine keeps its parameters in its own
// frame; a reference could dangle after the co_await, when the caller's strings may be gone.
QCoro::Task<std::optional<WriteOutcome>> ScreenPage::sendFormWrite(FormDialog *form, WriteDescriptor write,
                                                                   QString refusalFallback,
                                                                   QString queuedText, QString sentText)
{
    // Taken before the wait, since afterwards this itself may be a dead pointer; no member may be
    // touched until self has been checked.
    QPointer<ScreenPage> self(this);
    Q_ASSERT(m_written);
    m_written->clear();
    auto sending = sendForm(form, m_queue, m_api, std::move(write), std::move(refusalFallback));
    std::optional<WriteOutcome> outcome = co_await sending;
    // An empty outcome has already been shown in the form, so no refusal box is opened here as
    // runRowWrite() does.
    if (!self || !outcome)
        co_return std::nullopt;
    showWritten(*outcome, queuedText, sentText);
    co_return outcome;
}

QCoro::Task<std::optional<WriteOutcome>>
ScreenPage::runRowWrite(WriteDescriptor write, QString refusalFallback, QString queuedText, QString sentText)
{
    QPointer<ScreenPage> self(this);
    Q_ASSERT(m_written);
    m_written->clear();
    auto sending = m_queue.run(m_api, std::move(write));
    WriteResult result = co_await sending;
    // Comes before the look at the result, because both reporting a refusal and showing the notice
    // use the screen.
    if (!self)
        co_return std::nullopt;
    if (!result) {
        reportRefusal(errorText(result.error(), refusalFallback));
        co_return std::nullopt;
    }
    showWritten(result.value(), queuedText, sentText);
    // The outcome is moved out last, after showWritten() has read it.
    co_return std::move(result).value();
}

void ScreenPage::showWritten(const WriteOutcome &outcome, const QString &queuedText, const QString &sentText)
{
    Q_ASSERT(m_written);
    // A pending write stays in this branch even with an empty queuedText, so sentText can never
    // claim that a queued write was sent.
    if (outcome.pending) {
        if (!queuedText.isEmpty())
            m_written->showQueued(queuedText);
    } else if (!sentText.isEmpty()) {
        m_written->showSent(sentText);
    }
}

QCoro::Task<std::optional<QJsonValue>> ScreenPage::postFromForm(FormDialog *form, QString path,
                                                                QString refusalFallback)
{
    QPointer<ScreenPage> self(this);
    Q_ASSERT(m_written);
    m_written->clear();
    auto sending = postForm(form, m_api, std::move(path), std::move(refusalFallback));
    const std::optional<ApiReply> reply = co_await sending;
    if (!self || !reply)
        co_return std::nullopt;
    // A reply whose body is JSON null still gives a filled optional, so the caller can tell an
    // answered request from a failed one by has_value(), not by the body.
    co_return reply->data;
}
