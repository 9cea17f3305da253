#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace QuilloryTest {

// The body of a successful sign-in for a staff member of the given role, as the
// School API server sends it; extra fields are added to the staff record.
QByteArray signInReply(const QString &role, const QJsonObject &extraStaffFields = {},
                       bool passwordUpdateRequired = false);

} // namespace QuilloryTest
