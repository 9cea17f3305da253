/*
 * Describes the columns of the student table: most give a text, while status and actions build
 * widgets. Those two also supply a function that brings an existing cell up to date when its row
 * shows another student, so the widget can be reused. Because of that reuse, nothing in a cell may
 * depend on the student it was first built for: the buttons look up their record when clicked, and
 * showStudent rewrites the one button that varies.
 */
#include "people/students/studentcells.h"

#include "assets/assets.h"
#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/icontint.h"
#include "kit/statuspill.h"
#include "people/students/studentsrules.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Any status other than the two named is negative, including the empty text statusText returns
// when the record has none.
StatusPill::Tone statusTone(const QString &status)
{
    if (status == "active"_L1)
        return StatusPill::Tone::Positive;
    if (status == "graduated"_L1)
        return StatusPill::Tone::Info;
    return StatusPill::Tone::Negative;
}

// What of the row's actions depends on the student; the rest stays while the row shows others.
bool showStudent(QWidget *cell, const QJsonObject &student)
{
    const bool active = StudentsRules::isActive(student);
    // The name must match the one actionsCell gives the button. findChild searches at every depth,
    // so the button is found from the inner cell as well as from a widget around it.
    auto *toggle = cell->findChild<QPushButton *>(u"toggleStudentStatus"_s);
    const QString fullText = active ? u"Deactivate Student"_s : u"Activate Student"_s;
    toggle->setText(active ? u"Deactivate"_s : u"Activate"_s);
    toggle->setToolTip(fullText);
    toggle->setAccessibleName(fullText);
    return true;
}

QWidget *actionsCell(const QJsonObject &student, const StudentCells::RowActions &actions, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Short captions and icons keep four actions beside the student and leave the name its room
    // at 1366 px; the tooltip and the accessible name say each in full.
    const QList<std::tuple<QString, QString, QString, QString, std::function<void(const QJsonObject &)>>>
        buttons = {
            { u"viewStudentProfile"_s, u"View"_s, {}, u"View Full Profile"_s, actions.profile },
            { u"editStudent"_s, {}, u"pencil"_s, u"Edit Student"_s, actions.edit },
            { u"resetStudentPassword"_s, {}, u"key"_s, u"Reset Portal Password"_s, actions.resetPassword },
            { u"toggleStudentStatus"_s, {}, {}, {}, actions.toggleStatus },
        };
    // The toggle's entry has no caption or tooltip, since both depend on the student. Each click
    // handler keeps its own copy of run, so it does not need the list after this function returns.
    for (const auto &[name, text, icon, fullText, run] : buttons) {
        QPushButton *button = Buttons::secondary(text, cell);
        button->setObjectName(name);
        if (!icon.isEmpty())
            button->setIcon(IconTint::icon(Assets::icon(icon), Colors::indigo));
        button->setToolTip(fullText);
        button->setAccessibleName(fullText);
        // The row keeps its buttons while it shows other students: a click acts on the one shown.
        QObject::connect(button, &QPushButton::clicked, button,
                         [run, button] { run(RecordCell::recordOf(button)); });
        layout->addWidget(button);
    }
    // Fills in the toggle button. It comes after the loop because showStudent finds the button by
    // name among the cell's children.
    showStudent(cell, student);
    return StatusPill::holding(cell, parent);
}

QString statusText(const QJsonObject &student)
{
    return student.value("status"_L1).toString();
}

} // namespace

// The actions are copied into the lambda that builds the cells, as cells are made after this call
// has returned and the caller's RowActions may be gone by then.
QList<RecordColumn> StudentCells::columns(const RowActions &actions)
{
    return {
        { u"Student"_s,
          [](const QJsonObject &s) -> QString {
              // The cell has two lines, the name and the e-mail; a student without one gets words
              // there rather than a blank second line.
              const QString email = s.value("email"_L1).toString();
              return StudentsRules::listName(s) + u"\n"_s + (email.isEmpty() ? u"No email"_s : email);
          },
          {},
          true },
        { u"Reg Number"_s,
          [](const QJsonObject &s) -> QString { return s.value("registrationNumber"_L1).toString(); },
          {},
          false,
          true },
        { u"Class & Arm"_s, StudentsRules::classCell },
        { u"Gender"_s,
          [](const QJsonObject &s) -> QString { return s.value("gender"_L1).toString(); },
          {},
          false,
          true },
        { u"Guardian Contact"_s,
          [](const QJsonObject &s) -> QString {
              return StudentsRules::guardianName(s) + u"\n"_s + StudentsRules::guardianPhone(s);
          } },
        { u"Status"_s,
          {},
          [](const QJsonObject &s, QWidget *parent) {
              return StatusPill::cell(statusText(s), statusTone(statusText(s)), parent);
          },
          false,
          false,
          [](QWidget *cell, const QJsonObject &s) {
              // Has to derive text and tone just as the builder above does, or a reused cell would
              // look different from a new one.
              StatusPill::setState(cell, statusText(s), statusTone(statusText(s)));
              return true;
          } },
        { u"Actions"_s,
          {},
          [actions](const QJsonObject &s, QWidget *parent) { return actionsCell(s, actions, parent); },
          false,
          false,
          showStudent },
    };
}
