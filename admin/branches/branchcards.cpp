/*
 * Builds the card for one campus record from top to bottom: badges, name and address, a grid of
 * facts, and a row of buttons. The texts come from BranchRules and the record itself, and the
 * buttons call back through the functions in Actions, so the card changes no data of its own.
 * Whether the record is the main campus decides the extra badges and which buttons appear.
 */
#include "admin/branches/branchcards.h"

#include "admin/branches/branchrules.h"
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

// The button is also the context of the connection, so the stored function goes away with it. The
// tip doubles as the accessible name, which tells a screen reader more than a short "Edit".
QPushButton *action(const QString &text, const QString &name, const QString &tip, QWidget *parent,
                    const std::function<void()> &run)
{
    QPushButton *button = Buttons::secondary(text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    QObject::connect(button, &QPushButton::clicked, button, run);
    return button;
}

// Translates the rules' tone into the pill's, which leaves BranchRules free of widget types.
// Inactive leaves the switch and ends as Neutral.
StatusPill::Tone toneOf(BranchRules::StatusTone tone)
{
    switch (tone) {
    case BranchRules::StatusTone::Active:
        return StatusPill::Tone::Positive;
    case BranchRules::StatusTone::Pending:
        return StatusPill::Tone::Warning;
    case BranchRules::StatusTone::Inactive:
        break;
    }
    return StatusPill::Tone::Neutral;
}

} // namespace

QWidget *BranchCards::card(const QJsonObject &branch, const Actions &actions, QWidget *parent)
{
    using namespace BranchRules;
    // Read once and used for the object name, the headquarters pill, the context line and the
    // buttons, so these cannot disagree within one card.
    const bool main = isMain(branch);
    auto *frame = new Card(parent);
    frame->setObjectName(main ? u"mainBranchCard"_s : u"branchCard"_s);
    // The cast holds only while Card installs a QVBoxLayout as its own layout.
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(PlainLabel::make(branch.value("branchCode"_L1).toString(), u"branchCodeBadge"_s, frame));
    const Status status = statusOf(branch);
    top->addWidget(StatusPill::make(status.text, toneOf(status.tone), frame));
    // Takes the spare width, so the code and status stay left and the headquarters pill sits at
    // the right edge.
    top->addStretch();
    if (main)
        top->addWidget(StatusPill::make(u"Headquarters"_s, StatusPill::Tone::Info, frame));
    layout->addLayout(top);

    QLabel *name = PlainLabel::make(branch.value("branchName"_L1).toString(), u"cardTitle"_s, frame);
    name->setWordWrap(true);
    layout->addWidget(name);
    QLabel *address = PlainLabel::make(addressLine(branch), u"mutedText"_s, frame);
    address->setWordWrap(true);
    layout->addWidget(address);

    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(12);
    // A pair's place in this list is its row in the grid, so a new fact needs just a new pair
    // here.
    const QList<std::pair<QString, QString>> rows {
        { u"Head of School:"_s, headOfSchool(branch) },
        { u"Telephone:"_s, textOrDash(branch.value("phoneNumber"_L1)) },
        { u"Official Email:"_s, textOrDash(branch.value("email"_L1)) },
        { u"Enrolled Students"_s, textOrDash(branch.value("studentCount"_L1)) },
        { u"Staff Count"_s, textOrDash(branch.value("staffCount"_L1)) },
    };
    for (int row = 0; row < rows.size(); ++row) {
        facts->addWidget(PlainLabel::make(rows.at(row).first, u"mutedText"_s, frame), row, 0);
        QLabel *value = PlainLabel::make(rows.at(row).second, u"factValue"_s, frame);
        // Long addresses are cut at the card's edge rather than widening the grid; the whole text is the
        // tooltip.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        value->setToolTip(rows.at(row).second);
        facts->addWidget(value, row, 1);
    }
    // Gives the spare width to the values. They ask for none themselves because their size policy
    // is Ignored, so without this stretch they could be squeezed.
    facts->setColumnStretch(1, 1);
    layout->addLayout(facts);
    if (main)
        layout->addWidget(PlainLabel::make(u"Main Campus Context"_s, u"mainContext"_s, frame));

    auto *actionRow = new QHBoxLayout;
    actionRow->setSpacing(6);
    // The main campus gets neither this button nor Delete, just Edit. The handlers capture copies
    // of the record and the actions, since a click comes long after this function has returned.
    if (!main)
        actionRow->addWidget(action(u"Make Main Campus"_s, u"makeMain"_s, u"Make this the main campus"_s,
                                    frame, [actions, branch] { actions.makeMain(branch); }));
    actionRow->addStretch();
    actionRow->addWidget(action(u"Edit"_s, u"editBranch"_s, u"Edit Branch"_s, frame,
                                [actions, branch] { actions.edit(branch); }));
    if (!main)
        actionRow->addWidget(action(u"Delete"_s, u"deleteBranch"_s, u"Delete Branch"_s, frame,
                                    [actions, branch] { actions.remove(branch); }));
    layout->addLayout(actionRow);
    return frame;
}
