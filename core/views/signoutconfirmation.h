#pragma once

#include <QString>

class MutationQueue;
class QWidget;

namespace SignOutConfirmation {
// "2 changes made on this computer have not reached the server yet and will be
// lost if you sign out. Sign out anyway?" ("1 change ... has not" for one).
QString question(int unsentCount);
// Asks first when writes are waiting in the queue; true when signing out may go on.
bool confirm(QWidget *parent, const MutationQueue &queue);
} // namespace SignOutConfirmation
