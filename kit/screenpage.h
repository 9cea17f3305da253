#pragma once

#include "core/mutationqueue.h"
#include "kit/writenotice.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QPointer>
#include <QWidget>

#include <optional>

class ApiClient;
class ButtonSpinner;
class ErrorBanner;
class FormDialog;
class OfflineNotice;
class PageHeader;
class PageShell;
class QPushButton;

// What every screen stands on: the page frame (`PageShell`) with the screen's header card at its top,
// the header's refresh action, the banners (the shared `ErrorBanner`, the `OfflineNotice`, the
// `WriteNotice`), the count of list reads in flight that tests wait on, and the sending of the
// screen's writes with the box a refused one is reported in. A screen derives from it, adds its
// header actions and then its widgets to shell() in the order they are shown (the banners through
// addErrorBanner() and the others, where they stand), and ends with
// shell()->contentLayout()->addStretch().
class ScreenPage : public QWidget
{
    Q_OBJECT

public:
    struct Heading
    {
        QString icon;
        QString title;
        QString subtitle;
    };

    // Lists being read at this moment; 0 once the screen shows what the server (or the cache) said.
    int loadsRunning() const { return m_loadsRunning; }
    PageHeader *header() const { return m_header; }
    // Each of these is null until the screen adds it.
    QPushButton *refreshButton() const { return m_refresh; }
    ErrorBanner *errorBanner() const { return m_error; }
    OfflineNotice *offlineNotice() const { return m_offline; }
    WriteNotice *writeNotice() const { return m_written; }

protected:
    ScreenPage(ApiClient &api, MutationQueue &queue, const Heading &heading, QWidget *parent);

    ApiClient &api() const { return m_api; }
    MutationQueue &queue() const { return m_queue; }
    PageShell *shell() const { return m_shell; }

    // The header's refresh action, after the actions added so far: a secondary button with the refresh
    // icon and text (none for the icon alone); a toolTip given is also its accessible name. The screen
    // connects its click.
    QPushButton *addRefreshAction(const QString &objectName, const QString &text,
                                  const QString &toolTip = {});
    // The same action for a screen whose header has no room left for it: the screen places it in
    // parent (beside its filters). It turns as the header's does.
    QPushButton *makeRefreshAction(const QString &objectName, const QString &text, const QString &toolTip,
                                   QWidget *parent);
    // The header's primary action with the plus icon ("Add Class Arm"), after the actions added so far.
    QPushButton *addCreateAction(const QString &objectName, const QString &text);
    // While running, the refresh action turns and cannot be clicked.
    void showRefreshing(bool running);

    // Each is placed in the frame where it is added, and hidden while it has nothing to say.
    void addErrorBanner();
    void addOfflineNotice();
    void addWriteNotice();

    // One read of the screen's lists: counted in loadsRunning() from here to the end of the coroutine
    // holding it, and that coroutine's guard across its co_awaits (`if (running.screenGone()) co_return;`).
    class LoadRunning final
    {
    public:
        explicit LoadRunning(ScreenPage *screen);
        ~LoadRunning();
        Q_DISABLE_COPY_MOVE(LoadRunning)

        // The screen was closed while the read was away: nothing of it may be touched.
        bool screenGone() const { return m_screen.isNull(); }

    private:
        QPointer<ScreenPage> m_screen;
    };

    // A failed action in a box that does not block (the screen may be closed while it is up): the text
    // as plain text, under the screen's title unless another is given. The box is named "actionRefused".
    void reportRefusal(const QString &text, const QString &title = {});
    // The title of the refusal box where the header's is too long for a box ("Admissions").
    void setRefusalTitle(const QString &title) { m_refusalTitle = title; }

    // A form's write, sent with sendForm (its spinner, a refusal kept in the form with the server's
    // message or refusalFallback): the write notice cleared first, then saying where the write went
    // (showWritten). None when the form shows a refusal or the screen was closed meanwhile, so the
    // caller goes on only with a live screen.
    QCoro::Task<std::optional<WriteOutcome>> sendFormWrite(FormDialog *form, WriteDescriptor write,
                                                           QString refusalFallback,
                                                           QString queuedText = WriteNotice::queuedText(),
                                                           QString sentText = {});
    // A row action's write (activate, delete: no form) through the queue, as sendFormWrite, with a
    // refusal reported in the refusal box.
    QCoro::Task<std::optional<WriteOutcome>> runRowWrite(WriteDescriptor write, QString refusalFallback,
                                                         QString queuedText = WriteNotice::queuedText(),
                                                         QString sentText = {});
    // The write notice after a write of the screen: queuedText when it is kept on this computer, else
    // sentText; nothing for an empty one (an edit whose form says all there is to say, or a sent write
    // whose effect the screen tells itself).
    void showWritten(const WriteOutcome &outcome, const QString &queuedText, const QString &sentText);
    // A form's request that is of use only when the server answers it now, so it is never queued (a
    // password reset, whose temporary password the server issues): POSTed to path with the form's
    // spinner, a failure kept in the form (the server's message, else refusalFallback), the form closed
    // and cleared once answered, the write notice cleared first. The reply's body; none when the form
    // shows the failure or the screen was closed meanwhile.
    QCoro::Task<std::optional<QJsonValue>> postFromForm(FormDialog *form, QString path,
                                                        QString refusalFallback);

private:
    ApiClient &m_api;
    MutationQueue &m_queue;
    QString m_refusalTitle;
    PageShell *m_shell;
    PageHeader *m_header;
    QPushButton *m_refresh = nullptr;
    ButtonSpinner *m_refreshSpinner = nullptr;
    ErrorBanner *m_error = nullptr;
    OfflineNotice *m_offline = nullptr;
    WriteNotice *m_written = nullptr;
    int m_loadsRunning = 0;
};
