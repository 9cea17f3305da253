/*
 * Registers, under the name of each write, how a refused one is opened again: one step fills a
 * form from the refused payload, another builds the new write from the corrected form. Both steps
 * go through StaffRules, so a corrected write takes the same shape as a first one.
 */
#include "people/staff/staffeditors.h"

#include "core/authstore.h"
#include "kit/writeeditors.h"
#include "people/staff/staffdialog.h"
#include "people/staff/staffimportdialog.h"
#include "people/staff/staffrules.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace StaffEditors {

void addTo(WriteEditors &editors, const AuthStore &auth)
{
    // The user is read when a form is made, not here. auth is held by reference, so it must
    // outlive the editors.
    const auto makeMember
        = [&auth](QWidget *host) { return new StaffDialog(host, auth.user().value_or(QJsonObject())); };
    editors.add<StaffDialog>(
        u"staff.create"_s, makeMember,
        [](StaffDialog &dialog, const WriteEditors::Refused &refused) {
            dialog.fill({}, StaffRules::formOf(refused.payload));
        },
        [](const StaffDialog &dialog, const WriteEditors::Refused &) {
            return StaffRules::createWrite(dialog.values());
        });
    editors.add<StaffDialog>(
        u"staff.update"_s, makeMember,
        [](StaffDialog &dialog, const WriteEditors::Refused &refused) {
            // The record's id goes into the form again, and the rebuilt write below addresses the
            // same member.
            dialog.fill(refused.recordId, StaffRules::formOf(refused.payload));
        },
        [](const StaffDialog &dialog, const WriteEditors::Refused &refused) {
            return StaffRules::updateWrite(refused.recordId, dialog.values());
        });
    // A corrected import is usually a corrected workbook, chosen in the form after Clear.
    editors.add<StaffImportDialog>(
        u"staff.import"_s,
        [](StaffImportDialog &dialog, const QJsonObject &sent) {
            dialog.fill(sent.value("staffArray"_L1).toArray());
        },
        [](const StaffImportDialog &dialog) { return StaffRules::importWrite(dialog.rows()); });
}

} // namespace StaffEditors
