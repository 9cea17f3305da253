/*
 * Runs one write for a form: the form stays busy while the queue works, then either shows the
 * refusal or closes, and only success hands an outcome back.
 */
#include "kit/formwrite.h"

#include "core/errortext.h"
#include "kit/formdialog.h"

#include <QPointer>

QCoro::Task<std::optional<WriteOutcome>> sendForm(FormDialog *form, MutationQueue &queue, ApiClient &api,
                                                  WriteDescriptor write, QString refusalFallback)
{
    // The form may be deleted during the wait; the guard then reads null and nothing below touches
    // it.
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
