/*
 * Registers three editors, each under the kind of write it reopens. An editor is a pair of
 * functions: one fills a dialog from the JSON that was sent, the other builds a new write from
 * what the dialog holds. The term editor does more, because its session list has to be loaded: it
 * fills the form at once with what is known and lets the loaded sessions arrive later.
 */
#include "academic/period/periodeditors.h"

#include "academic/period/academicperiodrules.h"
#include "academic/period/createsectiondialog.h"
#include "academic/period/createsessiondialog.h"
#include "academic/period/createtermdialog.h"
#include "kit/listload.h"
#include "kit/writeeditors.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// The term form offers the school's sessions, read as the screen reads them.
QCoro::Task<> offerSessions(QPointer<CreateTermDialog> dialog, ApiClient &api, MutationQueue &queue,
                            QString session)
{
    // The dialog may be closed during the wait, and QPointer then turns null, which is checked
    // before the dialog is used. The session is taken by value so that it lives in the coroutine,
    // but api and queue are references and must outlive the load.
    auto loading = loadList(api, AcademicPeriodRules::sessionsList());
    const ListLoad load = co_await loading;
    if (!dialog)
        co_return;
    // The waiting rows are read after the load, so they reflect the queue as it is now. The
    // session passed here is only a preference: whatever is chosen in the form by this time is
    // kept if the new list has it.
    dialog->setSessions(
        AcademicPeriodRules::sessionNames(load.records), session,
        WaitingRows::forList(queue.mutations(), queue.catalog(), AcademicPeriodRules::sessionsListName));
}

} // namespace

namespace PeriodEditors {

void addTo(WriteEditors &editors, ApiClient &api, MutationQueue &queue)
{
    using AcademicPeriodRules::sentDate;
    editors.add<CreateSessionDialog>(
        u"session.create"_s,
        [](CreateSessionDialog &dialog, const QJsonObject &sent) {
            dialog.fill(sent.value(u"session"_s).toString(), sentDate(sent.value(u"openDate"_s)),
                        sentDate(sent.value(u"closeDate"_s)));
        },
        [](const CreateSessionDialog &dialog) {
            return AcademicPeriodRules::createSessionWrite(dialog.title(), dialog.start(), dialog.end());
        });
    editors.add<CreateTermDialog>(
        u"term.create"_s,
        [&api, &queue](CreateTermDialog &dialog, const QJsonObject &sent) {
            const QString session = sent.value(u"session"_s).toString();
            // The waiting sessions go in before fill(), so that a session sent as a local id can
            // be matched to its row instead of being added as a bare id.
            dialog.setSessions({}, {},
                               WaitingRows::forList(queue.mutations(), queue.catalog(),
                                                    AcademicPeriodRules::sessionsListName));
            dialog.fill(sent.value(u"term"_s).toString(), session, sentDate(sent.value(u"openDate"_s)),
                        sentDate(sent.value(u"closeDate"_s)));
            // The returned task is not awaited. A QCoro coroutine starts at once and keeps running
            // after its task object is dropped, so the form can be used while the sessions load.
            offerSessions(&dialog, api, queue, session);
        },
        [](const CreateTermDialog &dialog) {
            return AcademicPeriodRules::createTermWrite(dialog.term(), dialog.session(), dialog.start(),
                                                        dialog.end());
        });
    editors.add<CreateSectionDialog>(
        u"section.create"_s,
        [](CreateSectionDialog &dialog, const QJsonObject &sent) {
            dialog.fill(sent.value(u"name"_s).toString());
        },
        [](const CreateSectionDialog &dialog) {
            return AcademicPeriodRules::createSectionWrite(dialog.name());
        });
}

} // namespace PeriodEditors
