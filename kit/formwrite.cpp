#include "kit/formwrite.h"

#include "core/apiclient.h"
#include "kit/formdialog.h"

#include <QPointer>

namespace {

// The form's side of a save: Save spins while what send() starts runs; a failure stays in the form;
// once through, the form closes and clears.
template<typename Value, typename Send>
QCoro::Task<std::optional<Value>> sendInForm(FormDialog *form, Send send, QString refusalFallback)
{
    QPointer<FormDialog> guard(form);
    form->setSaving(true);
    // Awaited by name: g++ 12 destroys temporaries inside a co_await expression twice.
    auto sending = send();
    Result<Value, ApiFailure> result = co_await sending;
    if (!guard)
        co_return std::nullopt;
    form->setSaving(false);
    if (!result) {
        form->showRefusal(result.error(), refusalFallback);
        co_return std::nullopt;
    }
    form->closeAndClear();
    co_return std::move(result).value();
}

} // namespace

QCoro::Task<std::optional<WriteOutcome>> sendForm(FormDialog *form, MutationQueue &queue, ApiClient &api,
                                                  WriteDescriptor write, QString refusalFallback)
{
    return sendInForm<WriteOutcome>(
        form, [&queue, &api, write = std::move(write)]() mutable { return queue.run(api, std::move(write)); },
        std::move(refusalFallback));
}

QCoro::Task<std::optional<ApiReply>> postForm(FormDialog *form, ApiClient &api, QString path,
                                              QString refusalFallback)
{
    return sendInForm<ApiReply>(
        form, [&api, path = std::move(path)]() mutable { return api.post(std::move(path), {}); },
        std::move(refusalFallback));
}
