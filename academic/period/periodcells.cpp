/*
 * Describes how records are drawn, as column definitions for a list and as a finished card for a
 * section. Session and term columns come from one builder that differs only in its titles and in
 * the rule function that turns a record into texts. Status and activation are added behind those
 * texts as widget cells. The status pill is shared by the columns and the card, and a click on an
 * activation button goes back to the caller with the record it was built from.
 */
#include "academic/period/periodcells.h"

#include "academic/period/academicperiodrules.h"
#include "kit/buttons.h"
#include "kit/card.h"
#include "kit/statuspill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using RowTexts = QStringList (*)(const QJsonObject &);

// The pill is made without a parent, so each caller has to place it: statusCell() through
// StatusPill::holding, sectionCard() through setParent.
QLabel *statusPill(const QJsonObject &record)
{
    return StatusPill::make(AcademicPeriodRules::statusText(record),
                            AcademicPeriodRules::isActive(record) ? StatusPill::Tone::Positive
                                                                  : StatusPill::Tone::Neutral);
}

QWidget *statusCell(const QJsonObject &record, QWidget *parent)
{
    return StatusPill::holding(statusPill(record), parent);
}

// "Current Active" for the active record, else a "Make Active" button.
QWidget *activationCell(const QJsonObject &record, const PeriodCells::Activate &activate, QWidget *parent)
{
    // The active record gets a plain label, so there is nothing to click that would activate it
    // again.
    if (AcademicPeriodRules::isActive(record)) {
        auto *current = new QLabel(u"Current Active"_s);
        current->setObjectName(u"currentActive"_s);
        return StatusPill::holding(current, parent);
    }
    QPushButton *button = Buttons::secondary(u"Make Active"_s);
    button->setObjectName(u"makeActive"_s);
    // Both the callback and the record are captured by value, because the button lives on after
    // this function and its arguments are gone. With the button as context, the connection ends
    // when the button does.
    QObject::connect(button, &QPushButton::clicked, button, [activate, record] { activate(record); });
    return StatusPill::holding(button, parent);
}

// Titles and row texts are matched by position: the text at index 2 appears under the title at
// index 2, so both lists must keep the same order.
QList<RecordColumn> columns(const QStringList &titles, RowTexts rowTexts,
                            const PeriodCells::Activate &activate)
{
    QList<RecordColumn> columns;
    for (int index = 0; index < titles.size(); ++index) {
        // The index is captured by value, which gives each column its own position. value()
        // returns an empty string when a row has fewer texts than there are titles, where at()
        // would be out of range. The whole row is computed again for every cell asked for. The
        // last member is true for the first column only.
        columns.append(
            { titles.at(index),
              [rowTexts, index](const QJsonObject &record) { return rowTexts(record).value(index); },
              {},
              index == 0 });
    }
    columns.append({ u"Status"_s, {}, statusCell });
    columns.append({ u"Actions"_s, {}, [activate](const QJsonObject &record, QWidget *parent) {
                        return activationCell(record, activate, parent);
                    } });
    return columns;
}

} // namespace

QList<RecordColumn> PeriodCells::sessionColumns(const Activate &activate)
{
    return columns({ u"Session Name"_s, u"Calendar Start"_s, u"Calendar End"_s, u"Created By"_s },
                   AcademicPeriodRules::sessionRowTexts, activate);
}

QList<RecordColumn> PeriodCells::termColumns(const Activate &activate)
{
    return columns({ u"Term Title"_s, u"Academic Session"_s, u"Resumption Date"_s, u"Vacation Date"_s },
                   AcademicPeriodRules::termRowTexts, activate);
}

QWidget *PeriodCells::sectionCard(const QJsonObject &section, QWidget *parent)
{
    const QString name = section.value("name"_L1).toString();
    const QString code = AcademicPeriodRules::sectionCode(name);
    auto *card = new Card(parent);
    // The cast is unchecked and depends on Card creating a QVBoxLayout for itself.
    auto *layout = static_cast<QVBoxLayout *>(card->layout());

    auto *top = new QHBoxLayout;
    auto *tile = new QLabel(code, card);
    tile->setObjectName(u"sectionTile"_s);
    tile->setAlignment(Qt::AlignCenter);
    tile->setMinimumSize(48, 48);
    top->addWidget(tile);
    top->addStretch();
    QLabel *pill = statusPill(section);
    pill->setParent(card);
    top->addWidget(pill, 0, Qt::AlignTop);
    layout->addLayout(top);

    auto *title = new QLabel(name, card);
    title->setObjectName(u"cardTitle"_s);
    // QLabel guesses the format by default, so a name that looks like markup would be rendered as
    // rich text; plain text shows it as typed. The code line below contains text derived from the
    // name and is treated alike.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    layout->addWidget(title);
    auto *codeLine = new QLabel(u"Code: "_s + code, card);
    codeLine->setObjectName(u"sectionCode"_s);
    codeLine->setTextFormat(Qt::PlainText);
    layout->addWidget(codeLine);
    auto *note = new QLabel(u"Integrated into timetable & result modules"_s, card);
    note->setObjectName(u"mutedText"_s);
    note->setWordWrap(true);
    layout->addWidget(note);
    return card;
}
