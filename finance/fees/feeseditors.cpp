#include "finance/fees/feeseditors.h"

#include "finance/fees/feesrules.h"
#include "finance/fees/scheduledialog.h"
#include "kit/correctionchoices.h"
#include "kit/writeeditors.h"

using namespace Qt::StringLiterals;

namespace FeesEditors {

void addTo(WriteEditors &editors, ApiClient &api)
{
    editors.add<ScheduleDialog>(
        u"fees.schedule"_s,
        [&api](ScheduleDialog &dialog, const QJsonObject &sent) {
            // The amounts and dates show at once; the choosers offer the school's sections, sessions
            // and terms as the screen reads them, with the ones sent chosen.
            const FeesRules::ScheduleForm form = FeesRules::sentScheduleForm(sent);
            dialog.fill(form);
            CorrectionChoices::offer(
                &dialog, api,
                { FeesRules::sectionsList(), FeesRules::sessionsList(), FeesRules::termsList() },
                [&dialog, form](const QList<ListLoad> &loads) {
                    dialog.setChoices(loads.at(0).records, loads.at(1).records, loads.at(2).records,
                                      form.sessionId, form.termId);
                    dialog.choose(form.sectionId, form.sessionId, form.termId);
                });
        },
        [](const ScheduleDialog &dialog) { return FeesRules::createScheduleWrite(dialog.values()); });
}

} // namespace FeesEditors
