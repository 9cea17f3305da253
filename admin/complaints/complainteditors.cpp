/*
 * Registers, for each ticket direction, how a refused ticket is opened again and sent anew: one
 * function makes the dialog, one fills it from the refused payload, and one builds the new write.
 * The ids are the ones ComplaintsRules::writeKinds gives to the two ticket-creating writes.
 */
#include "admin/complaints/complainteditors.h"

#include "admin/complaints/complaintsrules.h"
#include "admin/complaints/newticketdialog.h"
#include "kit/writeeditors.h"

using namespace Qt::StringLiterals;

namespace {

// A corrected ticket goes where it was sent: its direction is the only one offered. A director may
// file in every direction, so their list names them all.
QList<ComplaintsRules::Direction> sentDirection(const QString &value)
{
    QList<ComplaintsRules::Direction> offered;
    // A value that matches neither direction leaves the list empty.
    for (const ComplaintsRules::Direction &direction : ComplaintsRules::directionsFor(u"director"_s)) {
        if (direction.value == value)
            offered.append(direction);
    }
    return offered;
}

} // namespace

namespace ComplaintEditors {

void addTo(WriteEditors &editors)
{
    for (const std::pair<QString, QString> &sent :
         { std::pair { u"complaint.toPlatform"_s, ComplaintsRules::toPlatform },
           std::pair { u"complaint.toSchool"_s, ComplaintsRules::toSchool } }) {
        // The direction is copied into the factory, which can run after this loop and its pairs
        // are gone.
        editors.add<NewTicketDialog>(
            sent.first,
            [direction = sent.second](QWidget *host) {
                return new NewTicketDialog(host, sentDirection(direction));
            },
            [](NewTicketDialog &dialog, const WriteEditors::Refused &refused) {
                // These keys are the ones fileTicketWrite puts into the body.
                dialog.fill(refused.payload.value("complainType"_L1).toString(),
                            refused.payload.value("subject"_L1).toString(),
                            refused.payload.value("message"_L1).toString());
            },
            [](const NewTicketDialog &dialog, const WriteEditors::Refused &) {
                // Built from the form by the same function as a first filing, so trimming and path
                // stay the same.
                return ComplaintsRules::fileTicketWrite(dialog.direction(), dialog.subject(),
                                                        dialog.message());
            });
    }
}

} // namespace ComplaintEditors
