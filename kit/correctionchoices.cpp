/*
 * Reads the lists one after another and calls show() once, with the results in the order of the
 * requests.
 */
#include "kit/correctionchoices.h"

namespace CorrectionChoices {

QCoro::Task<> offer(QPointer<FormDialog> form, ApiClient &api, QList<ListRequest> lists,
                    std::function<void(const QList<ListLoad> &)> show)
{
    form->setProperty(loadingProperty, true);
    QList<ListLoad> loads;
    for (const ListRequest &list : std::as_const(lists)) {
        auto reading = loadList(api, list);
        loads.append(co_await reading);
        // The form can be deleted during the wait; the QPointer is then null.
        if (!form)
            co_return;
    }
    form->setProperty(loadingProperty, false);
    show(loads);
}

} // namespace CorrectionChoices
