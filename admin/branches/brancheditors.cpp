/*
 * Registers, for the write kinds "branch.add" and "branch.edit", how to create the dialog, fill it
 * from the refused payload and build a new write from the corrected form. Both kinds share one
 * fill function.
 */
#include "admin/branches/brancheditors.h"

#include "admin/branches/branchdialog.h"
#include "admin/branches/branchrules.h"
#include "kit/writeeditors.h"

using namespace Qt::StringLiterals;

namespace BranchEditors {

void addTo(WriteEditors &editors)
{
    const auto fill = [](BranchDialog &dialog, const WriteEditors::Refused &refused) {
        dialog.fill(BranchRules::fieldsOf(refused.payload));
    };
    editors.add<BranchDialog>(
        u"branch.add"_s, [](QWidget *host) { return new BranchDialog(host, BranchDialog::Mode::Add); }, fill,
        [](const BranchDialog &dialog, const WriteEditors::Refused &refused) {
            // The form has no field for the school, so its id is carried over from the refused
            // payload.
            return BranchRules::addWrite(dialog.values(), refused.payload.value("schoolId"_L1).toString());
        });
    editors.add<BranchDialog>(
        u"branch.edit"_s, [](QWidget *host) { return new BranchDialog(host, BranchDialog::Mode::Edit); },
        fill,
        [](const BranchDialog &dialog, const WriteEditors::Refused &refused) {
            // The dialog does not know which campus it edits; the id comes from the refused write.
            return BranchRules::editWrite(refused.recordId, dialog.values());
        });
}

} // namespace BranchEditors
