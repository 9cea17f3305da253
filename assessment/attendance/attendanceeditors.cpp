/*
 * Registers the dialog that reopens a refused register save. Opening it first fills the dialog
 * from the write that was sent, then starts a coroutine that reads the same class and day from the
 * server and hands the dialog either that register or an error text. The corrected write is
 * finally taken from the dialog.
 */
#include "assessment/attendance/attendanceeditors.h"

#include "assessment/attendance/attendancerules.h"
#include "assessment/attendance/registerreviewdialog.h"
#include "core/apiclient.h"
#include "core/errortext.h"
#include "kit/writeeditors.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// The comparison needs the register as the server holds it now: only that one may be replaced.
QCoro::Task<> compareWithServer(QPointer<RegisterReviewDialog> dialog, ApiClient &api, QString classId,
                                QDate date)
{
    auto reading = api.get(u"/attendance/register"_s, { AttendanceRules::registerParams(classId, date) });
    const ApiResult result = co_await reading;
    // The dialog may have been closed and deleted during the request; the QPointer is then null.
    if (!dialog)
        co_return;
    if (!result) {
        dialog->setServerRegister(std::nullopt, {},
                                  errorText(result.error(), u"Could not read the register on the server."_s));
        co_return;
    }
    const std::optional<AttendanceRules::Register> current
        = AttendanceRules::registerFrom(result.value(), classId, date);
    // A cached copy is turned down like an unreadable one, since it may be older than what the
    // server holds.
    if (!current || current->fromOfflineCache) {
        dialog->setServerRegister(std::nullopt, {},
                                  u"The register on the server could not be read. Connect to the internet to "
                                  u"compare it with yours before sending again."_s);
        co_return;
    }
    const QJsonObject schoolClass = result.value().payload().toObject().value("class"_L1).toObject();
    dialog->setServerRegister(current, AttendanceRules::classLabel(schoolClass), {});
}

} // namespace

namespace AttendanceEditors {

void addTo(WriteEditors &editors, ApiClient &api)
{
    editors.add<RegisterReviewDialog>(
        AttendanceRules::registerKindName,
        [&api](RegisterReviewDialog &dialog, const QJsonObject &sent) {
            // Must come first: the class and date of the request are read back from the filled
            // dialog.
            dialog.fill(sent);
            // Nobody awaits the task; it carries on by itself once the answer arrives.
            compareWithServer(&dialog, api, dialog.classId(), dialog.date());
        },
        [](const RegisterReviewDialog &dialog) { return dialog.correctedWrite(); });
}

} // namespace AttendanceEditors
