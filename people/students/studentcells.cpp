#include "people/students/studentcells.h"

#include "kit/buttons.h"
#include "kit/statuspill.h"
#include "people/students/studentsrules.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

StatusPill::Tone statusTone(const QString &status)
{
    if (status == "active"_L1)
        return StatusPill::Tone::Positive;
    if (status == "graduated"_L1)
        return StatusPill::Tone::Info;
    return StatusPill::Tone::Negative;
}

QWidget *actionsCell(const QJsonObject &student, const StudentCells::RowActions &actions, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const bool active = StudentsRules::isActive(student);
    // Short captions keep four actions beside the student; the tooltip names each in full.
    const QList<std::tuple<QString, QString, QString, std::function<void(const QJsonObject &)>>> buttons = {
        { u"viewStudentProfile"_s, u"View"_s, u"View Full Profile"_s, actions.profile },
        { u"editStudent"_s, u"Edit"_s, u"Edit Student"_s, actions.edit },
        { u"resetStudentPassword"_s, u"Reset password"_s, u"Reset Portal Password"_s, actions.resetPassword },
        { u"toggleStudentStatus"_s, active ? u"Deactivate"_s : u"Activate"_s,
          active ? u"Deactivate Student"_s : u"Activate Student"_s, actions.toggleStatus },
    };
    for (const auto &[name, text, fullText, run] : buttons) {
        QPushButton *button = Buttons::secondary(text, cell);
        button->setObjectName(name);
        button->setToolTip(fullText);
        button->setAccessibleName(fullText);
        QObject::connect(button, &QPushButton::clicked, button, [run, student] { run(student); });
        layout->addWidget(button);
    }
    return StatusPill::holding(cell, parent);
}

} // namespace

QList<RecordColumn> StudentCells::columns(const RowActions &actions)
{
    return {
        { u"Student"_s,
          [](const QJsonObject &s) -> QString {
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
              const QString status = s.value("status"_L1).toString();
              return StatusPill::cell(status, statusTone(status), parent);
          } },
        { u"Actions"_s,
          {},
          [actions](const QJsonObject &s, QWidget *parent) { return actionsCell(s, actions, parent); } },
    };
}
