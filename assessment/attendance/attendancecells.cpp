/*
 * Builds the column lists for the two attendance tables; a column either turns a JSON line into
 * text or creates a widget for it. The status column carries the Marking callbacks into its
 * buttons: the mark is read when a cell is built, and a click goes back through setMark. The cells
 * store no marks beyond which button is checked, so the owner of the callbacks keeps the real
 * ones.
 */
#include "assessment/attendance/attendancecells.h"

#include "assessment/attendance/attendancerules.h"
#include "kit/plainlabel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace AttendanceCells {

namespace {

QWidget *statusButtons(const QJsonObject &line, const Marking &marking, QWidget *parent)
{
    const QString studentId = line.value("studentId"_L1).toString();
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    // A button group is exclusive by default, so checking one button releases the others. A
    // student without a mark starts with none checked.
    auto *group = new QButtonGroup(cell);
    // Read once per cell. Marks changed from elsewhere show up only when the table builds its
    // cells again.
    const QString current = marking.mark(studentId);
    for (const AttendanceRules::Status &status : AttendanceRules::statuses()) {
        auto *button = new QPushButton(status.label, cell);
        button->setObjectName(u"markButton"_s);
        button->setProperty("status", status.value);
        button->setCheckable(true);
        button->setChecked(status.value == current);
        // Gives "Ada: Present", for example; with the label alone, the buttons of different rows
        // would sound the same to a screen reader.
        button->setAccessibleName(u"%1: %2"_s.arg(line.value("name"_L1).toString(), status.label));
        group->addButton(button);
        layout->addWidget(button);
        // The callback, id and value are copied, because line and marking are references that may
        // be gone by the time of the click.
        QObject::connect(
            button, &QPushButton::clicked, cell,
            [setMark = marking.setMark, studentId, value = status.value] { setMark(studentId, value); });
    }
    layout->addStretch();
    return cell;
}

QWidget *studentCell(const QJsonObject &line, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(0);
    auto *name = PlainLabel::make(line.value("name"_L1).toString(), u"summaryName"_s, cell);
    auto *number = PlainLabel::make(line.value("registrationNumber"_L1).toString(), u"summaryNumber"_s, cell);
    layout->addWidget(name);
    layout->addWidget(number);
    return cell;
}

QWidget *absentCell(const QJsonObject &line, QWidget *parent)
{
    auto *label = PlainLabel::make(AttendanceRules::countText(line, u"absent"_s), u"absentCount"_s, parent);
    // A count of 2 sets the property to true; 0 or a missing count gives false.
    label->setProperty("alert", line.value("absent"_L1).toInteger() > 0);
    return label;
}

} // namespace

// The status column holds its own copy of marking, so the caller's may be a local variable.
QList<RecordColumn> registerColumns(const Marking &marking)
{
    return {
        { u"Student"_s, [](const QJsonObject &line) { return line.value("name"_L1).toString(); }, {}, true },
        { u"Reg. No."_s,
          [](const QJsonObject &line) { return line.value("registrationNumber"_L1).toString(); } },
        { u"Status"_s,
          {},
          [marking](const QJsonObject &line, QWidget *parent) {
              return statusButtons(line, marking, parent);
          } },
    };
}

QList<RecordColumn> summaryColumns()
{
    // Makes one text function per status; the status is copied into it because the parameter ends
    // with this call.
    auto count = [](const QString &status) {
        return [status](const QJsonObject &line) { return AttendanceRules::countText(line, status); };
    };
    return {
        { u"Student"_s, {}, studentCell },
        { u"Present"_s, count(u"present"_s) },
        { u"Late"_s, count(u"late"_s) },
        { u"Absent"_s, {}, absentCell },
        { u"Excused"_s, count(u"excused"_s) },
        { u"Attendance"_s,
          [](const QJsonObject &line) {
              // The raw JSON value is passed, so rateText can tell a missing rate from a rate of
              // 0.
              return AttendanceRules::rateText(line.value("attendanceRate"_L1));
          } },
    };
}

} // namespace AttendanceCells
