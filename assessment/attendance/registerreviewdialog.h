#pragma once

#include "assessment/attendance/attendancerules.h"
#include "kit/formdialog.h"

#include <QDate>
#include <QHash>

class QLabel;
class QTableWidget;

// A register save the server refused because somebody else took or changed the register
// since: the marks it sent beside those on the server now, one chooser per student to settle
// each, and the save that sends the settled register over the server's current one.
class RegisterReviewDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit RegisterReviewDialog(QWidget *host);

    // The refused save's class, day and marks; the comparison waits for setServerRegister.
    void fill(const QJsonObject &payload);
    // The register as the server holds it now; none when it could not be read.
    void setServerRegister(const std::optional<AttendanceRules::Register> &current, const QString &classLabel,
                           const QString &error);

    QString classId() const { return m_classId; }
    QDate date() const { return m_date; }
    QTableWidget *table() const { return m_table; }
    // Each student's chosen mark.
    QHash<QString, QString> chosenMarks() const;
    void chooseAll(bool theirs);
    WriteDescriptor correctedWrite() const;

protected:
    QString problem() override;
    void clearFields() override;

private:
    void showLines();

    QLabel *m_intro;
    QTableWidget *m_table;
    QString m_classId;
    QString m_classLabel;
    QDate m_date;
    QHash<QString, QString> m_sent;
    std::optional<AttendanceRules::Register> m_current;
    QString m_readError;
};
