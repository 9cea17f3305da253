/*
 * Builds one staff member's card from the JSON record and wires its buttons to the caller's
 * callbacks. The record is read once, during the call, so a changed member needs a new card. Each
 * button keeps its own copy of its callback and of the record, so neither argument has to outlive
 * the call.
 */
#include "people/staff/staffcards.h"

#include "kit/buttons.h"
#include "kit/card.h"
#include "kit/plainlabel.h"
#include "kit/statuspill.h"
#include "people/staff/staffrules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget *StaffCards::card(const QJsonObject &staff, const Actions &actions, QWidget *parent)
{
    auto *card = new Card(parent);
    // Card has to come with a QVBoxLayout already set: the cast gives null for another kind of
    // layout, and all the content below is added through this pointer.
    auto *layout = qobject_cast<QVBoxLayout *>(card->layout());
    auto *top = new QHBoxLayout;
    QLabel *initials = PlainLabel::make(StaffRules::initials(staff), u"staffInitials"_s, card);
    initials->setAlignment(Qt::AlignCenter);
    initials->setFixedSize(44, 44);
    top->addWidget(initials);
    auto *names = new QVBoxLayout;
    QLabel *name = PlainLabel::make(StaffRules::fullName(staff), u"staffName"_s, card);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    names->addWidget(name);
    auto *pills = new QHBoxLayout;
    const QString status = staff.value("status"_L1).toString();
    pills->addWidget(StatusPill::make(StaffRules::roleText(staff.value("staffType"_L1).toString()),
                                      StatusPill::Tone::Info, card));
    // The match is exact: only "active" gets the positive tone, and a missing status shows as
    // "unknown" in the negative one.
    pills->addWidget(StatusPill::make(
        status.isEmpty() ? u"unknown"_s : status,
        status == u"active"_s ? StatusPill::Tone::Positive : StatusPill::Tone::Negative, card));
    pills->addStretch();
    names->addLayout(pills);
    top->addLayout(names, 1);
    layout->addLayout(top);

    const QString email = staff.value("email"_L1).toString();
    layout->addWidget(PlainLabel::make(email.isEmpty() ? u"No email"_s : email, u"mutedText"_s, card));
    layout->addWidget(PlainLabel::make(staff.value("phoneNumber"_L1).toString(), u"mutedText"_s, card));
    const QStringList subjects = StaffRules::subjectNames(staff);
    QLabel *taught
        = PlainLabel::make(u"Subjects: "_s + (subjects.isEmpty() ? u"General"_s : subjects.join(u", "_s)),
                           u"staffSubjects"_s, card);
    taught->setWordWrap(true);
    layout->addWidget(taught);

    QPushButton *profile = Buttons::secondary(u"View Full Profile"_s, card);
    profile->setObjectName(u"viewProfile"_s);
    // The button is also the connection's context object, so the connection and the copied record
    // go away with it.
    QObject::connect(profile, &QPushButton::clicked, profile,
                     [run = actions.viewProfile, staff] { run(staff); });
    layout->addWidget(profile);
    // mayManage is asked once, while the card is built, and must hold a callable, since calling an
    // empty std::function throws. A later change of rights shows only on a new card.
    if (actions.mayManage(staff)) {
        auto *row = new QHBoxLayout;
        // The toggle follows the same test as the pill: a status other than "active", a missing
        // one included, offers "Activate".
        const QList<std::tuple<QString, QString, RowAction>> buttons
            = { { u"editStaff"_s, u"Edit"_s, actions.edit },
                { u"resetPassword"_s, u"Reset Password"_s, actions.resetPassword },
                { u"toggleStatus"_s, status == u"active"_s ? u"Deactivate"_s : u"Activate"_s,
                  actions.toggleStatus } };
        for (const auto &[objectName, text, run] : buttons) {
            QPushButton *button = Buttons::secondary(text, card);
            button->setObjectName(objectName);
            // run is captured by copy because the list it comes from ends with this block, long
            // before a click.
            QObject::connect(button, &QPushButton::clicked, button, [run, staff] { run(staff); });
            row->addWidget(button);
        }
        row->addStretch();
        layout->addLayout(row);
    }
    // A card beside a taller one keeps its lines together at the top.
    layout->addStretch();
    return card;
}
