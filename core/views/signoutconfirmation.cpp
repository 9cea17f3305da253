#include "core/views/signoutconfirmation.h"

#include "core/mutationqueue.h"

#include <QMessageBox>

QString SignOutConfirmation::question(int unsentCount)
{
    return QStringLiteral(
               "%1 change(s) made on this computer have not reached the server yet and will be lost if "
               "you sign out. Sign out anyway?")
        .arg(unsentCount);
}

bool SignOutConfirmation::confirm(QWidget *parent, const MutationQueue &queue)
{
    // Rejected writes are lost too, so every write still in the queue counts.
    const int unsent = int(queue.mutations().size());
    if (unsent == 0)
        return true;
    return QMessageBox::question(parent, QStringLiteral("Sign out"), question(unsent),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}
