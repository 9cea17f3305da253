/*
 * Counts the new student at once, even for a write still pending, and shows the sign-in details
 * only when the write is not pending.
 */
#include "people/students/enrolmentoutcome.h"

#include "core/mutationqueue.h"
#include "core/schoolstore.h"
#include "kit/signindetailsdialog.h"

using namespace Qt::StringLiterals;

namespace EnrolmentOutcome {

void show(const WriteOutcome &outcome, const StudentsRules::Enrolment &values, SchoolStore &school,
          SignInDetailsDialog &handOver)
{
    school.incrementStudentCount();
    if (outcome.pending)
        return;
    const QJsonObject named { { u"firstName"_s, values.firstName.trimmed() },
                              { u"lastName"_s, values.lastName.trimmed() },
                              { u"registrationNumber"_s, values.registrationNumber.trimmed() } };
    // If the outcome carries no reply, a null value takes its place, and the names typed in the
    // form are still passed along.
    handOver.show(StudentsRules::signInDetails(outcome.reply ? outcome.reply->data : QJsonValue(), named),
                  u"New sign-in details"_s, loginLabel);
}

} // namespace EnrolmentOutcome
