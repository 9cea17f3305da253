/*
 * Describes the columns of the cycle and applicant tables, turning each JSON record into cell
 * texts, status pills and row buttons. A column gives either a function that returns text or one
 * that builds a widget under the parent it is handed. Wording, tones and the choice of cycle
 * action come from AdmissionsRules, while the callers supply what the buttons do. The columns hold
 * copies of those actions, so whatever the actions refer to must live as long as the columns and
 * their cells.
 */
#include "people/admissions/admissionscells.h"

#include "kit/buttons.h"
#include "kit/statuspill.h"
#include "people/admissions/admissionsrules.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// A missing key or a value that is not a string gives an empty string, so a number stored under
// the name would show as blank.
QString field(const QJsonObject &record, const char *name)
{
    return record.value(QLatin1String(name)).toString();
}

// Row buttons, each handed the row's record; buttons with an empty text are left out.
QWidget *buttonsCell(const QJsonObject &record,
                     const QList<std::tuple<QString, QString, AdmissionsCells::RowAction>> &buttons,
                     QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const auto &[objectName, text, run] : buttons) {
        // An empty text is how the column lists below switch a button off for one record.
        if (text.isEmpty())
            continue;
        QPushButton *button = Buttons::secondary(text, cell);
        button->setObjectName(objectName);
        // The action and the record are captured by value, so a click hands over the record as it
        // was when the cell was built. The cell must be rebuilt to pass on later changes.
        QObject::connect(button, &QPushButton::clicked, button, [run, record] { run(record); });
        layout->addWidget(button);
    }
    return StatusPill::holding(cell, parent);
}

// A name over a smaller line, both as typed.
QString twoLines(const QString &top, const QString &bottom)
{
    // Without a bottom text no line break is added, so the cell does not end in an empty line.
    return bottom.isEmpty() ? top : top + u'\n' + bottom;
}

} // namespace

QList<RecordColumn> AdmissionsCells::cycleColumns(const CycleActions &actions)
{
    using namespace AdmissionsRules;
    return {
        { u"Cycle Title"_s, [](const QJsonObject &cycle) { return field(cycle, "title"); }, {}, true },
        { u"Academic Session"_s, sessionText, {}, false },
        // The figures keep their width; the title and the dates share what is left.
        { u"Application Fee"_s,
          [](const QJsonObject &cycle) { return feeText(cycle.value("applicationFee"_L1)); },
          {},
          false,
          true },
        { u"Active Period"_s, periodText, {}, false },
        { u"Applications"_s, applicationsText, {}, false, true },
        { u"Portal Status"_s,
          {},
          [](const QJsonObject &cycle, QWidget *parent) {
              const QString status = field(cycle, "status");
              return StatusPill::cell(cycleStatusText(status), cycleStatusTone(status), parent);
          } },
        { u"Action"_s,
          {},
          [actions](const QJsonObject &cycle, QWidget *parent) {
              // The second button's text depends on the cycle; if cycleAction() gives an empty
              // one, the row has only View Applicants.
              return buttonsCell(cycle,
                                 { { u"viewApplicants"_s, u"View Applicants"_s, actions.viewApplicants },
                                   { u"toggleCycle"_s, cycleAction(cycle), actions.toggleStatus } },
                                 parent);
          } },
    };
}

QList<RecordColumn> AdmissionsCells::applicantColumns(const ApplicantActions &actions)
{
    using namespace AdmissionsRules;
    return {
        { u"Tracking ID"_s, [](const QJsonObject &a) { return field(a, "trackingId"); }, {}, false },
        { u"Candidate Full Name"_s,
          [](const QJsonObject &a) {
              // The name is read from the record itself but the gender from its nested child
              // object. If that object is missing, the lookup gives an empty text and only the
              // name is shown.
              return twoLines(field(a, "childFullName"),
                              a.value("child"_L1).toObject().value("gender"_L1).toString());
          },
          {},
          true },
        { u"Applied Class"_s,
          [](const QJsonObject &a) {
              return textOr(a.value("child"_L1).toObject().value("classToBeEnrolled"_L1), u"—"_s);
          },
          {},
          false },
        { u"Parent / Guardian"_s,
          [](const QJsonObject &a) {
              return twoLines(field(a, "parentFullName"), field(a, "parentFullPhoneNumber"));
          },
          {},
          false },
        { u"Payment"_s,
          {},
          [](const QJsonObject &a, QWidget *parent) {
              const QString payment = textOr(a.value("paymentStatus"_L1), u"unpaid"_s);
              // Only the first letter is raised for display, while the tone is chosen from the
              // stored word: "paid" shows as "Paid" and is Positive, and "unpaid" shows as
              // "Unpaid" with a Warning.
              return StatusPill::cell(
                  payment.left(1).toUpper() + payment.mid(1),
                  payment == u"paid"_s ? StatusPill::Tone::Positive : StatusPill::Tone::Warning, parent);
          } },
        { u"Status"_s,
          {},
          [](const QJsonObject &a, QWidget *parent) {
              const QString status = field(a, "applicationStatus");
              return StatusPill::cell(statusText(status), statusTone(status), parent);
          } },
        { u"Actions"_s,
          {},
          [actions](const QJsonObject &a, QWidget *parent) {
              // Any status other than exactly "approved" leaves the Letter text empty, and
              // buttonsCell() then omits that button.
              const bool approved = field(a, "applicationStatus") == u"approved"_s;
              return buttonsCell(
                  a,
                  { { u"viewDossier"_s, u"View Dossier"_s, actions.viewDossier },
                    { u"printLetter"_s, approved ? u"Letter"_s : QString(), actions.printLetter } },
                  parent);
          } },
    };
}
