/*
 * Builds the form for a calendar event and moves data between its widgets and EventFields. Both
 * ways of opening it clear the form first; openFor then goes through fill, which also works on its
 * own. An empty m_eventId marks a new event, a filled one an edit. The end date's range follows
 * the start through followStart, whether the user edits the start or fill sets it. The validity
 * rules themselves come from CalendarRules.
 */
#include "admin/calendar/eventdialog.h"

#include "kit/datefield.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EventDialog::EventDialog(QWidget *host)
    : FormDialog(host, u"Add event"_s, u"Save"_s)
{
    modal()->setObjectName(u"eventDialog"_s);
    saveButton()->setObjectName(u"saveEvent"_s);

    m_title = new QLineEdit(body());
    m_title->setObjectName(u"eventTitle"_s);
    m_title->setPlaceholderText(u"e.g. Mid-term break"_s);
    m_title->setMaxLength(CalendarRules::maxTitleLength);
    fields()->addWidget(FormFields::label(u"Title *"_s, body()));
    fields()->addWidget(m_title);

    m_category = new QComboBox(body());
    m_category->setObjectName(u"eventCategory"_s);
    // The label is what the user sees; the value rides along as item data, which fill searches and
    // values reads back.
    for (const CalendarRules::Category &category : CalendarRules::categories())
        m_category->addItem(category.label, category.value);
    fields()->addWidget(FormFields::label(u"Type"_s, body()));
    fields()->addWidget(m_category);

    m_start = new DateField(body());
    m_start->setObjectName(u"eventStart"_s);
    m_end = new DateField(body());
    m_end->setObjectName(u"eventEnd"_s);
    auto *dates = new QGridLayout;
    dates->setHorizontalSpacing(12);
    dates->setVerticalSpacing(6);
    dates->addWidget(FormFields::label(u"Start date *"_s, body()), 0, 0);
    dates->addWidget(FormFields::label(u"End date"_s, body()), 0, 1);
    dates->addWidget(m_start, 1, 0);
    dates->addWidget(m_end, 1, 1);
    fields()->addLayout(dates);

    m_details = new QPlainTextEdit(body());
    m_details->setObjectName(u"eventDetails"_s);
    // Tab moves on to the next field instead of typing a tab character into the details.
    m_details->setTabChangesFocus(true);
    m_details->setMaximumHeight(96);
    fields()->addWidget(FormFields::label(u"Details"_s, body()));
    fields()->addWidget(m_details);

    connect(m_details, &QPlainTextEdit::textChanged, this, &EventDialog::keepDetailsShort);
    connect(m_start, &DateField::edited, this, &EventDialog::followStart);
}

void EventDialog::keepDetailsShort()
{
    // The text edit has no length limit of its own, so the excess is cut after each change:
    // pasting 620 characters keeps the first 500. setPlainText emits textChanged again, and that
    // second pass ends at the size check. It also puts the cursor at the start, hence the move to
    // the end.
    const QString text = m_details->toPlainText();
    if (text.size() <= CalendarRules::maxDetailsLength)
        return;
    m_details->setPlainText(text.left(CalendarRules::maxDetailsLength));
    m_details->moveCursor(QTextCursor::End);
}

// The calendar of the end date cannot offer days before the start.
void EventDialog::followStart()
{
    // The end is read before the range changes and put back afterwards, so the user's choice is
    // handed to the field again under the new range. Without a start, the range opens to the
    // default earliest day.
    const std::optional<QDate> start = m_start->date();
    const std::optional<QDate> end = m_end->date();
    m_end->setRange(start.value_or(DateField::defaultEarliest), DateField::defaultLatest);
    if (end)
        m_end->setDate(end);
}

void EventDialog::openForNew()
{
    // clearFields leaves the window title alone, so it is set here in case an earlier event left
    // "Edit event".
    clearFields();
    modal()->setTitle(u"Add event"_s);
    open();
}

void EventDialog::openFor(const QJsonObject &event)
{
    clearFields();
    const QString category = event.value("category"_L1).toString();
    // A missing category is taken as "event". An unreadable start becomes an invalid date, which
    // fill shows as an empty field.
    fill(event.value("_id"_L1).toString(),
         { event.value("title"_L1).toString(), event.value("description"_L1).toString(),
           category.isEmpty() ? u"event"_s : category,
           CalendarRules::calendarDay(event.value("startDate"_L1)).value_or(QDate()),
           CalendarRules::calendarDay(event.value("endDate"_L1)) });
    open();
}

void EventDialog::fill(const QString &eventId, const CalendarRules::EventFields &fields)
{
    m_eventId = eventId;
    modal()->setTitle(eventId.isEmpty() ? u"Add event"_s : u"Edit event"_s);
    m_title->setText(fields.title);
    // findData gives -1 for a value outside the list. A stored "trip", say, is appended after the
    // five known entries and selected at index 5; clearFields removes it again.
    const int known = m_category->findData(fields.category);
    if (known < 0)
        m_category->addItem(fields.category,
                            fields.category); // kept as stored, so an edit does not change it unasked
    m_category->setCurrentIndex(known < 0 ? m_category->count() - 1 : known);
    // The order matters: followStart reads the start from its field, and it writes back whatever
    // end was there before, so the new end is set after it.
    m_start->setDate(fields.start.isValid() ? std::optional(fields.start) : std::nullopt);
    followStart();
    m_end->setDate(fields.end);
    m_details->setPlainText(fields.description);
}

CalendarRules::EventFields EventDialog::values() const
{
    // A missing start comes back as an invalid date, so callers should rely on these values only
    // once problem has returned empty.
    return { m_title->text(), m_details->toPlainText(), m_category->currentData().toString(),
             m_start->date().value_or(QDate()), m_end->date() };
}

QString EventDialog::problem()
{
    // Only the title field gets marked; trouble with the dates is told by the returned text alone.
    // The mark is set on each check, so a corrected title loses it.
    const QString found = CalendarRules::formProblem(m_title->text(), m_start->date(), m_end->date());
    markInvalid(m_title, m_title->text().trimmed().isEmpty());
    return found;
}

void EventDialog::clearFields()
{
    m_eventId.clear();
    m_title->clear();
    markInvalid(m_title, false);
    // Drops a stored type that was added for one edit.
    while (m_category->count() > CalendarRules::categories().size())
        m_category->removeItem(m_category->count() - 1);
    // Selected by value, not position, so reordering the categories keeps the default.
    m_category->setCurrentIndex(m_category->findData(u"event"_s));
    m_start->clear();
    // Lifts the limit that an earlier event's start put on the end date.
    m_end->setRange(DateField::defaultEarliest, DateField::defaultLatest);
    m_end->clear();
    m_details->clear();
}
