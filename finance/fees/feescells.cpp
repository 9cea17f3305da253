/*
 * Builds the column lists of the two fees tables, pairing a heading with either a function that
 * gives the cell's text or one that makes its widget. The wording, amounts, dates and tones come
 * from FeesRules, so the cells hold little logic of their own. The row buttons hand their record
 * back through the callback that the caller passed in, which is how a click in a table reaches its
 * page.
 */
#include "finance/fees/feescells.h"

#include "finance/fees/feesrules.h"
#include "kit/buttons.h"
#include "kit/statuspill.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The callback and the record are copied into the click handler, so the button keeps working after
// the column functions have returned and whatever becomes of the caller's record. The button is
// also the context of the connection, which therefore ends with it.
QWidget *rowButton(const QString &text, const QString &objectName, const QJsonObject &record,
                   const FeesCells::RowAction &run, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    QPushButton *button = Buttons::secondary(text, cell);
    button->setObjectName(objectName);
    QObject::connect(button, &QPushButton::clicked, button, [run, record] { run(record); });
    layout->addWidget(button);
    return StatusPill::holding(cell, parent);
}

// A transaction refers to its fee schedule in this field. When that is a bare id and not an
// object, the result is empty and the section and term both read as dashes.
QJsonObject scheduleOf(const QJsonObject &transaction)
{
    return transaction.value("schoolFeesId"_L1).toObject();
}

} // namespace

QList<RecordColumn> FeesCells::transactionColumns(const RowAction &openReceipt)
{
    return {
        { u"Reference"_s, [](const QJsonObject &t) { return t.value("reference"_L1).toString(); }, {}, true },
        { u"Student Name"_s, FeesRules::studentName, {}, false },
        { u"Section / Term"_s,
          [](const QJsonObject &t) {
              // Both values go into one arg call, so a percent sign followed by a digit inside a
              // section's name is not taken for a placeholder.
              return u"%1 • %2"_s.arg(FeesRules::sectionText(scheduleOf(t)),
                                      FeesRules::termText(scheduleOf(t)));
          },
          {},
          false },
        { u"Amount"_s,
          [](const QJsonObject &t) { return FeesRules::naira(t.value("amount"_L1)); },
          {},
          false },
        { u"Date"_s,
          [](const QJsonObject &t) { return FeesRules::localDate(t.value("createdAt"_L1).toString()); },
          {},
          false },
        { u"Status"_s,
          {},
          [](const QJsonObject &t, QWidget *parent) {
              // The raw status decides the tick and the tone, and the capitalised text is for
              // display: "successful" shows as "✓ Successful", "pending" as "Pending" without a
              // tick.
              const QString status = t.value("status"_L1).toString();
              const QString tick = status == "successful"_L1 ? u"✓ "_s : QString();
              return StatusPill::cell(tick + FeesRules::statusText(status),
                                      FeesRules::transactionTone(status), parent);
          } },
        { u"Receipt"_s,
          {},
          [openReceipt](const QJsonObject &t, QWidget *parent) -> QWidget * {
              // A payment that is not successful gets no widget, so its receipt cannot be opened
              // from the table.
              if (!FeesRules::hasReceipt(t))
                  return nullptr;
              return rowButton(u"Receipt"_s, u"openReceipt"_s, t, openReceipt, parent);
          } },
    };
}

QList<RecordColumn> FeesCells::scheduleColumns(const RowAction &showDetails)
{
    return {
        { u"Section"_s, FeesRules::sectionText, {}, true },
        { u"Session & Term"_s,
          [](const QJsonObject &s) {
              return u"%1 • %2"_s.arg(FeesRules::sessionText(s), FeesRules::termText(s));
          },
          {},
          false },
        { u"Standard Fee"_s,
          [](const QJsonObject &s) { return FeesRules::naira(s.value("amount"_L1)); },
          {},
          false },
        { u"Late Penalty"_s,
          [](const QJsonObject &s) { return FeesRules::naira(s.value("lateFees"_L1)); },
          {},
          false },
        { u"Due Date"_s,
          [](const QJsonObject &s) { return FeesRules::calendarDate(s.value("closeDate"_L1).toString()); },
          {},
          false },
        { u"Status"_s,
          {},
          [](const QJsonObject &s, QWidget *parent) {
              // Anything but the exact status "active" counts as inactive, a missing status
              // included.
              const bool active = FeesRules::isActive(s);
              return StatusPill::cell(active ? u"Active"_s : u"Inactive"_s,
                                      active ? StatusPill::Tone::Positive : StatusPill::Tone::Neutral,
                                      parent);
          } },
        { u"Action"_s,
          {},
          [showDetails](const QJsonObject &s, QWidget *parent) {
              return rowButton(u"View Details"_s, u"scheduleDetails"_s, s, showDetails, parent);
          } },
    };
}
