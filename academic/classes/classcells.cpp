/*
 * Builds the card for one class arm from its JSON record: section and status on top, then the
 * title, two facts and a row of buttons. The card keeps no link to the page's data; each button
 * holds its own copy of the record and of the callbacks, and hands that record back when clicked.
 * A changed record therefore needs a new card.
 */
#include "academic/classes/classcells.h"

#include "academic/classes/classesrules.h"
#include "kit/buttons.h"
#include "kit/card.h"
#include "kit/plainlabel.h"
#include "kit/statuspill.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The object name also decides the look: "deleteClass" gets the danger style and other names the
// secondary one, so renaming that button would change its colour too. The title serves as both
// tooltip and accessible name, because the visible text is a single short word.
QPushButton *action(const QString &text, const QString &title, const QString &name, QWidget *parent)
{
    QPushButton *button
        = name == "deleteClass"_L1 ? Buttons::danger(text, parent) : Buttons::secondary(text, parent);
    button->setObjectName(name);
    button->setToolTip(title);
    button->setAccessibleName(title);
    return button;
}

} // namespace

namespace ClassCells {

QWidget *card(const QJsonObject &schoolClass, const Actions &actions, QWidget *parent)
{
    auto *card = new Card(parent);
    // The cast is unchecked and relies on Card having a QVBoxLayout; another layout type there
    // would make the calls below undefined.
    auto *layout = static_cast<QVBoxLayout *>(card->layout());

    auto *top = new QHBoxLayout;
    top->addWidget(PlainLabel::make(ClassesRules::sectionName(schoolClass.value("section"_L1)),
                                    u"classSectionName"_s, card));
    top->addStretch();
    const QString status = schoolClass.value("status"_L1).toString();
    // Only the exact text "inactive" gives the negative tone. A missing status is shown as
    // "active", and any other value appears as it is with the positive tone.
    const bool inactive = status == "inactive"_L1;
    top->addWidget(StatusPill::make(status.isEmpty() ? u"active"_s : status,
                                    inactive ? StatusPill::Tone::Negative : StatusPill::Tone::Positive, card),
                   0, Qt::AlignTop);
    layout->addLayout(top);

    const QString subclass = schoolClass.value("subclass"_L1).toString();
    QString title = schoolClass.value("code"_L1).toString();
    // Code "JSS 1" with arm "Gold" reads "JSS 1 (Gold)"; without an arm the brackets are left out.
    if (!subclass.isEmpty())
        title += u" ("_s + subclass + u')';
    QLabel *heading = PlainLabel::make(title, u"cardTitle"_s, card);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    facts->addWidget(PlainLabel::make(u"Form Master:"_s, u"mutedText"_s, card), 0, 0);
    facts->addWidget(
        PlainLabel::make(schoolClass.value("formMaster"_L1).toString(), u"classFormMaster"_s, card), 0, 1);
    const QString creator = ClassesRules::fullName(schoolClass.value("createdBy"_L1));
    facts->addWidget(PlainLabel::make(u"Created By:"_s, u"mutedText"_s, card), 1, 0);
    facts->addWidget(PlainLabel::make(creator.isEmpty() ? u"—"_s : creator, u"classCreator"_s, card), 1, 1);
    // The value column takes the spare width, which keeps the values close to their captions.
    facts->setColumnStretch(1, 1);
    layout->addLayout(facts);

    auto *buttons = new QHBoxLayout;
    QPushButton *master = action(u"Master"_s, u"Assign Form Master"_s, u"assignFormMaster"_s, card);
    QPushButton *edit = action(u"Edit"_s, u"Edit Class Arm"_s, u"editClass"_s, card);
    QPushButton *remove = action(u"Delete"_s, u"Delete Class Arm"_s, u"deleteClass"_s, card);
    // The lambdas capture by value because both arguments may be gone by the time of a click.
    // Using the card as context ends the connections with it. All three callbacks must be set,
    // since calling an empty std::function throws.
    QObject::connect(master, &QPushButton::clicked, card,
                     [actions, schoolClass] { actions.assignFormMaster(schoolClass); });
    QObject::connect(edit, &QPushButton::clicked, card,
                     [actions, schoolClass] { actions.edit(schoolClass); });
    QObject::connect(remove, &QPushButton::clicked, card,
                     [actions, schoolClass] { actions.remove(schoolClass); });
    buttons->addWidget(master);
    buttons->addWidget(edit);
    buttons->addStretch();
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    return card;
}

} // namespace ClassCells
