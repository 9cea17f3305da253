/*
 * Builds the compact JSON body of a sign-in answer, with two fixed tokens and a staff record
 * derived from the role nested under "data", so that a test can predict its values.
 */
#include "testsupport/signinreply.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

QByteArray QuilloryTest::signInReply(const QString &role, const QJsonObject &extraStaffFields,
                                     bool passwordUpdateRequired)
{
    QJsonObject staff { { u"_id"_s, QString(u"staff-"_s + role) },
                        { u"name"_s, u"Ada Obi"_s },
                        { u"email"_s, QString(role + u"@school.example"_s) },
                        { u"staffType"_s, role },
                        { u"school"_s, u"school-1"_s } };
    // Runs after the defaults are in place because insert() replaces an existing key: an extra
    // "name" overrides "Ada Obi", while an unknown key is added.
    for (auto field = extraStaffFields.begin(); field != extraStaffFields.end(); ++field)
        staff.insert(field.key(), field.value());
    const QJsonObject payload { { u"token"_s, u"access-token"_s },
                                { u"refresh_token"_s, u"refresh-token"_s },
                                { u"staffMember"_s, staff },
                                { u"noOfCa"_s, 2 },
                                { u"passwordUpdateRequired"_s, passwordUpdateRequired } };
    return QJsonDocument(QJsonObject { { u"data"_s, payload } }).toJson(QJsonDocument::Compact);
}
