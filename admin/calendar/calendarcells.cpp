/*
 * Builds the columns of the events table, with date and type as plain text and event and actions
 * as small widgets made per row. The caller supplies what edit and delete do; the cells only hand
 * back the event of the row that was clicked.
 */
#include "admin/calendar/calendarcells.h"

#include "admin/calendar/calendarrules.h"
#include "assets/assets.h"
#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/icontint.h"
#include "kit/statuspill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The title in bold with the details under it; both are other people's words, shown as plain text.
QWidget *eventCell(const QJsonObject &event, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    auto *title = new QLabel(event.value("title"_L1).toString(), cell);
    title->setObjectName(u"eventTitle"_s);
    // QLabel guesses the format by default, so a title containing tags would be rendered as markup
    // without this.
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    const QString description = event.value("description"_L1).toString();
    // Without a description no second label is made, so the row has no empty line.
    if (!description.isEmpty()) {
        auto *details = new QLabel(description, cell);
        details->setObjectName(u"mutedText"_s);
        details->setTextFormat(Qt::PlainText);
        layout->addWidget(details);
    }
    return cell;
}

// The widget returned is the one wrapped by StatusPill::holding, not the inner cell that carries
// the buttons.
QWidget *actionsCell(const QJsonObject &event, const CalendarCells::RowAction &edit,
                     const CalendarCells::RowAction &remove, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QPushButton *editButton = Buttons::secondary(u" Edit"_s, cell);
    editButton->setObjectName(u"editEvent"_s);
    editButton->setIcon(IconTint::icon(Assets::icon(u"pencil"_s), Colors::indigo));
    QPushButton *removeButton = Buttons::secondary({}, cell);
    removeButton->setObjectName(u"deleteEvent"_s);
    removeButton->setIcon(IconTint::icon(Assets::icon(u"trash"_s), Colors::rose));
    // The button has only an icon, so the tooltip and the accessible name are its only wording,
    // for the mouse and for screen readers.
    removeButton->setToolTip(u"Delete"_s);
    removeButton->setAccessibleName(u"Delete"_s);
    // The action and the event are copied into the handler, since both parameters are references
    // that may be gone by the time of a click. With the button as context, the connection ends
    // when the button does.
    QObject::connect(editButton, &QPushButton::clicked, editButton, [edit, event] { edit(event); });
    QObject::connect(removeButton, &QPushButton::clicked, removeButton, [remove, event] { remove(event); });
    layout->addWidget(editButton);
    layout->addWidget(removeButton);
    return StatusPill::holding(cell, parent);
}

} // namespace

QList<RecordColumn> CalendarCells::columns(const RowAction &edit, const RowAction &remove)
{
    // A column gives either a text function or a widget builder; the empty braces stand in the
    // place of the one it does not use.
    return {
        { u"Date"_s, CalendarRules::dateText, {}, false },
        { u"Event"_s, {}, eventCell, true },
        { u"Type"_s,
          [](const QJsonObject &event) {
              return CalendarRules::categoryLabel(event.value("category"_L1).toString());
          },
          {},
          false },
        { u"Actions"_s,
          {},
          [edit, remove](const QJsonObject &event, QWidget *parent) {
              return actionsCell(event, edit, remove, parent);
          } },
    };
}
