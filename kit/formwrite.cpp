#include "kit/formwrite.h"

#include "core/errortext.h"
#include "kit/formdialog.h"
#include "kit/writenotice.h"

#include <QPointer>

QCoro::Task<std::optional<WriteOutcome>> sendForm(FormDialog *form, MutationQueue &queue, ApiClient &api,
                                                  WriteDescriptor write, QString refusalFallback)
{
    QPointer<FormDialog> guard(form);
    form->setSaving(true);
    // Awaited by name: g++ 12 destroys temporaries inside a co_await expression twice.
    auto sending = queue.run(api, std::move(write));
    WriteResult result = co_await sending;
    if (!guard)
        co_return std::nullopt;
    form->setSaving(false);
    if (!result) {
        form->showError(errorText(result.error(), refusalFallback));
        co_return std::nullopt;
    }
    form->closeAndClear();
    co_return std::move(result).value();
}

QCoro::Task<> showWritten(WriteOutcome outcome, WriteWords words, WriteNotice *notice, PageReload reload)
{
    if (outcome.pending) {
        notice->showQueued(words.queued);
        co_return;
    }
    if (words.sent.isEmpty())
        notice->clear();
    else
        notice->showSent(words.sent);
    auto reloading = reload();
    co_await reloading;
}

QCoro::Task<> sendFormAndReload(FormDialog *form, MutationQueue &queue, ApiClient &api, WriteDescriptor write,
                                WriteWords words, WriteNotice *notice, PageReload reload)
{
    QPointer<WriteNotice> page(notice);
    notice->clear();
    auto sending = sendForm(form, queue, api, std::move(write), words.refused);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!page || !outcome)
        co_return;
    auto telling = showWritten(*outcome, std::move(words), notice, std::move(reload));
    co_await telling;
}
