/*
 * Builds the table columns for subjects and allocations, and the card that shows one allocation to
 * its teacher. A column either turns a record into text or builds a widget for its cell; the
 * status and button columns leave the text function empty. Nothing here changes a record: the
 * buttons hand it to the callbacks given by the caller. The wording and the active state come from
 * SubjectsRules, so tables and card describe a record in the same way.
 */
#include "academic/subjects/subjectscells.h"

#include "academic/subjects/subjectsrules.h"
#include "kit/buttons.h"
#include "kit/card.h"
#include "kit/statuspill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SubjectsRules;

namespace {

// The callback is called without a check, so it must not be empty.
QPushButton *actionButton(const QString &text, const QString &name, const SubjectsCells::RowAction &action,
                          const QJsonObject &record, QWidget *parent)
{
    QPushButton *button = Buttons::secondary(text, parent);
    button->setObjectName(name);
    // Action and record are captured by value because the caller's references may be gone when the
    // click comes. The button is also the context object, so the connection ends with it.
    QObject::connect(button, &QPushButton::clicked, button, [action, record] { action(record); });
    return button;
}

QLabel *plainLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Names come from the data; plain text stops QLabel from guessing that one with tags in it is
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

QList<RecordColumn> SubjectsCells::subjectColumns(const RowAction &edit, const RowAction &toggleStatus)
{
    return {
        { u"Subject Name"_s,
          [](const QJsonObject &s) -> QString {
              return subjectTile(s) + u"  ·  "_s + s.value("subjectName"_L1).toString();
          },
          {},
          true },
        { u"Subject Code"_s,
          [](const QJsonObject &s) {
              const QString code = s.value("subjectCode"_L1).toString();
              // The dash marks a missing code, so the cell does not look as if it failed to load.
              return code.isEmpty() ? u"—"_s : code;
          } },
        { u"Section"_s, [](const QJsonObject &s) { return sectionName(s); } },
        { u"Status"_s,
          {},
          [](const QJsonObject &s, QWidget *parent) {
              return StatusPill::cell(statusText(s),
                                      isActive(s) ? StatusPill::Tone::Positive : StatusPill::Tone::Negative,
                                      parent);
          } },
        { u"Created By"_s, [](const QJsonObject &s) { return staffName(s.value("createdBy"_L1)); } },
        { u"Actions"_s,
          {},
          [edit, toggleStatus](const QJsonObject &s, QWidget *parent) {
              // A cell takes one widget, so both buttons share a holder, whose layout has no
              // margins of its own.
              auto *holder = new QWidget(parent);
              auto *layout = new QHBoxLayout(holder);
              layout->setContentsMargins(0, 0, 0, 0);
              layout->setSpacing(6);
              layout->addWidget(actionButton(u"Edit"_s, u"editSubject"_s, edit, s, holder));
              // The label names the change a click asks for, so an active subject offers
              // Deactivate. One callback serves both directions and has to read the present state
              // from the record it gets.
              layout->addWidget(actionButton(isActive(s) ? u"Deactivate"_s : u"Activate"_s,
                                             u"toggleSubjectStatus"_s, toggleStatus, s, holder));
              return StatusPill::holding(holder, parent);
          } },
    };
}

QList<RecordColumn> SubjectsCells::allocationColumns(const RowAction &enterMarks)
{
    // The subject, class and teacher are nested in the allocation record, so each column reads its
    // own part and leaves the wording to a shared rule.
    return {
        { u"Subject"_s,
          [](const QJsonObject &a) { return subjectLabel(a.value("subject"_L1).toObject()); },
          {},
          true },
        { u"Class Arm"_s, [](const QJsonObject &a) { return classLabel(a.value("class"_L1)); } },
        { u"Subject Teacher"_s, [](const QJsonObject &a) { return staffName(a.value("teacher"_L1)); } },
        { u"Session / Term"_s, [](const QJsonObject &a) { return sessionAndTerm(a); } },
        { u"Score Sheet"_s,
          {},
          [enterMarks](const QJsonObject &a, QWidget *parent) {
              // The callback receives the whole allocation, not just its id, so the score sheet
              // can be opened without looking the record up again.
              return StatusPill::holding(
                  actionButton(u"Enter Marks"_s, u"enterMarks"_s, enterMarks, a, parent), parent);
          } },
    };
}

QWidget *SubjectsCells::teachingCard(const QJsonObject &allocation, const RowAction &openSheet,
                                     QWidget *parent)
{
    // An allocation without a subject object gives an empty one here, and the texts read from it
    // are then empty rather than an error.
    const QJsonObject subject = allocation.value("subject"_L1).toObject();
    auto *card = new Card(parent);
    card->setObjectName(u"teachingCard"_s);
    // The cast is not checked at run time, so it depends on Card having a QVBoxLayout as its
    // layout. Another layout type there would break this function.
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    auto *top = new QHBoxLayout;
    const QString code = subject.value("subjectCode"_L1).toString();
    // The pill shows the short code, or the full name when there is no code; the name then appears
    // both here and in the title below.
    top->addWidget(StatusPill::make(code.isEmpty() ? subject.value("subjectName"_L1).toString() : code,
                                    StatusPill::Tone::Info, card));
    // The stretch pushes the two pills to opposite edges of the card.
    top->addStretch();
    top->addWidget(StatusPill::make(
        allocationStatus(allocation),
        isActive(allocation) ? StatusPill::Tone::Positive : StatusPill::Tone::Neutral, card));
    layout->addLayout(top);
    layout->addWidget(plainLabel(subject.value("subjectName"_L1).toString(), u"cardTitle"_s, card));
    layout->addWidget(
        plainLabel(u"Class: "_s + classLabel(allocation.value("class"_L1)), u"mutedText"_s, card));
    layout->addWidget(plainLabel(sessionAndTerm(allocation), u"mutedText"_s, card));
    layout->addWidget(actionButton(u"Open Score Sheet"_s, u"openScoreSheet"_s, openSheet, allocation, card));
    return card;
}
