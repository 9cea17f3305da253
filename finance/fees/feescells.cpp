/*
 * Describes the columns of the two fees tables: how a stored JSON record becomes texts, status
 * pills and row buttons. Amounts, dates and names are worded by FeesRules, while this code picks
 * the fields and wires the widgets. A plain column supplies a text function; a pill or button
 * column supplies one function that makes the widget and another that fits an existing widget to a
 * different record. What a row button does is passed in by the caller, who receives the record
 * shown at the time of the click.
 */
#include "finance/fees/feescells.h"

#include "finance/fees/feesrules.h"
#include "kit/buttons.h"
#include "kit/statuspill.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The action is copied into the connection, so the caller's function object may go away, but
// whatever it captured by reference has to outlive the button.
QWidget *rowButton(const QString &text, const QString &objectName, const FeesCells::RowAction &run,
                   QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    QPushButton *button = Buttons::secondary(text, cell);
    // Every row's button in a column gets the same object name, so the name tells the kind of
    // button, not the row.
    button->setObjectName(objectName);
    // The row keeps its button while it shows other records: a click acts on the one shown.
    QObject::connect(button, &QPushButton::clicked, button,
                     [run, button] { run(RecordCell::recordOf(button)); });
    layout->addWidget(button);
    return StatusPill::holding(cell, parent);
}

// A payment carries its fee schedule as an object under "schoolFeesId". When the field is missing
// or holds only an id string, toObject() gives an empty object, and the section and term functions
// are then asked about that.
QJsonObject scheduleOf(const QJsonObject &transaction)
{
    return transaction.value("schoolFeesId"_L1).toObject();
}

// The tick goes only before the exact, lower-case "successful"; any other status, a missing one
// included, gets the wording of FeesRules alone.
QString transactionStatus(const QJsonObject &transaction)
{
    const QString status = transaction.value("status"_L1).toString();
    const QString tick = status == "successful"_L1 ? u"✓ "_s : QString();
    return tick + FeesRules::statusText(status);
}

// Reads the raw status, not the worded one, which may start with a tick.
StatusPill::Tone transactionTone(const QJsonObject &transaction)
{
    return FeesRules::transactionTone(transaction.value("status"_L1).toString());
}

// Asks the same isActive() as scheduleTone(), so the word and the colour of a pill agree.
QString scheduleStatus(const QJsonObject &schedule)
{
    return FeesRules::isActive(schedule) ? u"Active"_s : u"Inactive"_s;
}

StatusPill::Tone scheduleTone(const QJsonObject &schedule)
{
    return FeesRules::isActive(schedule) ? StatusPill::Tone::Positive : StatusPill::Tone::Neutral;
}

// A status pill column; a row keeps its pill while it shows other records.
RecordColumn pillColumn(const QString &title, const std::function<QString(const QJsonObject &)> &text,
                        const std::function<StatusPill::Tone(const QJsonObject &)> &tone)
{
    // The text function stays empty because the pill draws the wording itself. Both lambdas hold
    // copies of text and tone, as the column outlives this call.
    return { title,
             {},
             [text, tone](const QJsonObject &record, QWidget *parent) {
                 return StatusPill::cell(text(record), tone(record), parent);
             },
             false,
             false,
             [text, tone](QWidget *cell, const QJsonObject &record) {
                 // Word and tone are set together from the new record, so a kept pill carries
                 // nothing over from the row it showed before.
                 StatusPill::setState(cell, text(record), tone(record));
                 return true;
             } };
}

} // namespace

QList<RecordColumn> FeesCells::transactionColumns(const RowAction &openReceipt)
{
    return {
        { u"Reference"_s, [](const QJsonObject &t) { return t.value("reference"_L1).toString(); }, {}, true },
        { u"Student Name"_s, FeesRules::studentName, {}, false },
        { u"Section / Term"_s,
          [](const QJsonObject &t) {
              // Both values go in through one arg() call, so a "%2" inside a section name stays as
              // it is. "JSS 1" and "First Term" give "JSS 1 • First Term".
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
        pillColumn(u"Status"_s, transactionStatus, transactionTone),
        { u"Receipt"_s,
          {},
          [openReceipt](const QJsonObject &t, QWidget *parent) -> QWidget * {
              // The same test decides here whether a button is made and, in the last function of
              // this column, whether an existing one still fits.
              if (!FeesRules::hasReceipt(t))
                  return nullptr;
              return rowButton(u"Receipt"_s, u"openReceipt"_s, openReceipt, parent);
          },
          false,
          false,
          // Only a payment that went through has a receipt; the others leave the cell empty.
          [](QWidget *, const QJsonObject &t) { return FeesRules::hasReceipt(t); } },
    };
}

QList<RecordColumn> FeesCells::scheduleColumns(const RowAction &showDetails)
{
    // The record is the schedule itself here, so the section and term functions take it directly,
    // without scheduleOf().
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
        pillColumn(u"Status"_s, scheduleStatus, scheduleTone),
        { u"Action"_s,
          {},
          [showDetails](const QJsonObject &, QWidget *parent) {
              // The record goes unused because the click looks up its own, and since each schedule
              // has details the update below accepts them all.
              return rowButton(u"View Details"_s, u"scheduleDetails"_s, showDetails, parent);
          },
          false,
          false,
          [](QWidget *, const QJsonObject &) { return true; } },
    };
}
