/*
 * Registers, under "notice.edit", how to create the edit form, refill it from a refused edit and
 * turn its contents into a new write.
 */
#include "admin/notices/noticeeditors.h"

#include "admin/notices/editnoticedialog.h"
#include "admin/notices/noticerules.h"
#include "kit/writeeditors.h"

using namespace Qt::StringLiterals;

namespace NoticeEditors {

void addTo(WriteEditors &editors)
{
    editors.add<EditNoticeDialog>(
        u"notice.edit"_s, [](QWidget *host) { return new EditNoticeDialog(host); },
        [](EditNoticeDialog &dialog, const WriteEditors::Refused &refused) {
            // The notice is rebuilt with nothing but its id, which is the only part of it the
            // function below reads back.
            dialog.fill(QJsonObject { { u"_id"_s, refused.recordId } },
                        refused.payload.value("header"_L1).toString(),
                        refused.payload.value("message"_L1).toString());
        },
        [](const EditNoticeDialog &dialog, const WriteEditors::Refused &) {
            // The texts come from the form as it now stands, not from the refused payload, so the
            // user's corrections are what is sent.
            return NoticeRules::editWrite(dialog.notice().value("_id"_L1).toString(), dialog.header(),
                                          dialog.message());
        });
}

} // namespace NoticeEditors
