/*
 * Draws the card of one day from the slots of the whole week. dayCard() gets the day's positions
 * in that list, sorted by start time, and periodRow() makes a row for each, whose button hands its
 * position back through the callback. A position holds only for the list it was taken from, so the
 * cards have to be built anew once a slot is added or removed.
 */
#include "academic/timetable/timetablecells.h"

#include "academic/timetable/timetablerules.h"
#include "kit/buttons.h"
#include "kit/card.h"
#include "kit/plainlabel.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QWidget *periodRow(const QJsonObject &slot, qsizetype position, const TimetableCells::Remove &remove,
                   QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(u"periodRow"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 6, 6);
    auto *texts = new QVBoxLayout;
    QLabel *subject = PlainLabel::make(TimetableRules::subjectName(slot), u"periodSubject"_s, row);
    subject->setWordWrap(true);
    texts->addWidget(subject);
    texts->addWidget(PlainLabel::make(slot.value("startTime"_L1).toString() + u" - "_s
                                          + slot.value("endTime"_L1).toString(),
                                      u"periodTimes"_s, row));
    layout->addLayout(texts, 1);
    // An empty std::function tests false, so no button is made.
    if (remove) {
        QPushButton *button = Buttons::secondary(u"✕"_s, row);
        button->setObjectName(u"removeSlot"_s);
        button->setToolTip(u"Remove slot"_s);
        button->setAccessibleName(u"Remove slot"_s);
        // Position and callback are captured by value because they outlive this call; the
        // connection ends with the row.
        QObject::connect(button, &QPushButton::clicked, row, [remove, position] { remove(position); });
        layout->addWidget(button, 0, Qt::AlignTop);
    }
    return row;
}

} // namespace

namespace TimetableCells {

QWidget *dayCard(const QString &day, const QJsonArray &slots, const Remove &remove, QWidget *parent)
{
    auto *card = new Card(parent);
    // Unchecked cast: it needs Card to have a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    const QList<qsizetype> positions = TimetableRules::dayPositions(slots, day);
    layout->addWidget(PlainLabel::make(day, u"cardTitle"_s, card));
    layout->addWidget(
        PlainLabel::make(TimetableRules::periodCountText(int(positions.size())), u"periodCount"_s, card));
    if (positions.isEmpty()) {
        QLabel *none = PlainLabel::make(TimetableRules::noPeriodsText(day), u"mutedText"_s, card);
        none->setWordWrap(true);
        layout->addWidget(none);
    }
    // With Tuesday's 10:00 at position 0 and 08:00 at 1, the rows carry 1, then 0.
    for (const qsizetype position : positions)
        layout->addWidget(periodRow(slots.at(position).toObject(), position, remove, card));
    layout->addStretch();
    return card;
}

} // namespace TimetableCells
