#pragma once

#include "kit/profiledialog.h"

class QLabel;
class QPushButton;

// "Student Profile": the student's initials, name, registration number and status, the class
// arm, gender and guardian, and "Reset Password".
class StudentProfileDialog final : public ProfileDialog
{
    Q_OBJECT

public:
    explicit StudentProfileDialog(QWidget *host);

    void showFor(const QJsonObject &student);
    QPushButton *resetButton() const { return m_reset; }

Q_SIGNALS:
    void resetWanted(const QJsonObject &student);

private:
    QLabel *m_class;
    QLabel *m_gender;
    QLabel *m_guardianName;
    QLabel *m_guardianPhone;
    QPushButton *m_reset;
};
