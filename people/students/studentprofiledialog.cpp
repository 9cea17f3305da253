/*
 * Shows one student's record and passes a wish to reset the password on as a signal, sending
 * nothing itself. showFor may be called again for another student: it sets each fact label anew
 * before the record and its heading go to showRecord.
 */
#include "people/students/studentprofiledialog.h"

#include "people/students/studentsrules.h"

#include <QLabel>

using namespace Qt::StringLiterals;

// Members are initialised in the order the header declares them, so that order, not this list's,
// decides the order in which the facts are added.
StudentProfileDialog::StudentProfileDialog(QWidget *host)
    : ProfileDialog(host, u"Student Profile"_s, u"studentProfileDialog"_s)
    , m_class(addFact(u"Class Arm:"_s, u"profileClass"_s))
    , m_gender(addFact(u"Gender:"_s, u"profileGender"_s))
    , m_guardianName(addFact(u"Guardian Name:"_s, u"profileGuardianName"_s))
    , m_guardianPhone(addFact(u"Guardian Phone:"_s, u"profileGuardianPhone"_s))
    , m_reset(addAction(u"Reset Password"_s, u"profileResetPassword"_s,
                        [this](const QJsonObject &student) { Q_EMIT resetWanted(student); }))
{ }

void StudentProfileDialog::showFor(const QJsonObject &student)
{
    const StudentsRules::Profile profile = StudentsRules::profile(student);
    m_class->setText(profile.classArm);
    m_gender->setText(profile.gender);
    m_guardianName->setText(profile.guardianName);
    m_guardianPhone->setText(profile.guardianPhone);
    showRecord(
        student,
        { StudentsRules::initials(student), StudentsRules::listName(student), profile.registrationNumber,
          profile.status,
          StudentsRules::isActive(student) ? StatusPill::Tone::Positive : StatusPill::Tone::Negative });
}
