/*
 * Asks for consent before a sign-out that would drop queued writes. With an empty queue it agrees
 * at once without a dialog; otherwise it blocks until the user answers.
 */
#include "core/views/signoutconfirmation.h"

#include "core/mutationqueue.h"
#include "kit/messagebox.h"

#include <QMessageBox>
#include <QPointer>

QString SignOutConfirmation::question(int unsentCount)
{
    const QString changes = unsentCount == 1
        ? QStringLiteral("1 change made on this computer has not reached the server yet and will be lost if ")
        : QStringLiteral(
              "%1 changes made on this computer have not reached the server yet and will be lost if ")
              .arg(unsentCount);
    return changes + QStringLiteral("you sign out. Sign out anyway?");
}

bool SignOutConfirmation::confirm(QWidget *parent, const MutationQueue &queue)
{
    // Rejected writes are lost too, so every write still in the queue counts.
    const int unsent = int(queue.mutations().size());
    if (unsent == 0)
        return true;
    QMessageBox *box = MessageBox::make(QMessageBox::Question, QStringLiteral("Sign out"), question(unsent),
                                        QMessageBox::Yes | QMessageBox::No, parent);
    // Pressing Enter without reading keeps the changes.
    box->setDefaultButton(QMessageBox::No);
    // exec runs its own event loop, in which the parent may be destroyed and take the box with it.
    // The guard is then null, and deleting null does nothing, so there is no double delete.
    const QPointer<QMessageBox> guard(box);
    const int answer = box->exec();
    delete guard.data();
    return answer == QMessageBox::Yes;
}
