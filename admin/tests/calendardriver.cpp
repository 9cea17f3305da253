/*
 * Works a calendar page through its own widgets, found by object name or by row, so input takes
 * the same signal paths as a user's. The event dialog is opened first, then filled, then saved.
 * Pressing a button only starts the work: saveDone waits for the form's outcome and settle for the
 * list. Row numbers count from zero and hold only until the list changes.
 */
#include "admin/tests/calendardriver.h"

#include "admin/calendar/calendarpage.h"
#include "admin/calendar/eventdialog.h"
#include "kit/confirmdialog.h"
#include "kit/datefield.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace CalendarDriver {

bool settle(const CalendarPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000);
}

void fill(CalendarPage &page, const QString &title, const QString &category, const QDate &start,
          const std::optional<QDate> &end, const QString &details)
{
    ModalDialog *modal = page.eventDialog()->modal();
    auto *titleField = modal->findChild<QLineEdit *>(u"eventTitle"_s);
    titleField->clear();
    QTest::keyClicks(titleField, title);
    auto *chooser = modal->findChild<QComboBox *>(u"eventCategory"_s);
    // An unknown category gives index -1, which leaves nothing chosen.
    chooser->setCurrentIndex(chooser->findData(category));
    auto *startField = modal->findChild<DateField *>(u"eventStart"_s);
    startField->editor()->setText(start.isValid() ? start.toString(Qt::ISODate) : QString());
    // setText() does not emit editingFinished, so it is emitted by hand for whatever reacts to the
    // end of typing.
    Q_EMIT startField->editor()->editingFinished();
    auto *endField = modal->findChild<DateField *>(u"eventEnd"_s);
    endField->editor()->setText(end ? end->toString(Qt::ISODate) : QString());
    Q_EMIT endField->editor()->editingFinished();
    modal->findChild<QPlainTextEdit *>(u"eventDetails"_s)->setPlainText(details);
}

void save(CalendarPage &page)
{
    page.eventDialog()->saveButton()->click();
}

bool saveDone(const CalendarPage &page)
{
    return QTest::qWaitFor(
        [&page] {
            // The delete question is watched whenever the event dialog is closed; with both
            // closed, the wait ends at once.
            const FormDialog *dialog = page.eventDialog()->isOpen()
                ? static_cast<FormDialog *>(page.eventDialog())
                : page.deleteDialog();
            // An open form counts as done only when it is no longer saving and has an error text.
            return !dialog->isOpen() || (!dialog->isSaving() && !dialog->error().isEmpty());
        },
        15000);
}

int rowWith(const CalendarPage &page, const QString &title)
{
    const RecordTable *table = page.table();
    for (int row = 0; row < table->rowsShown(); ++row) {
        if (table->recordShown(row).value("title"_L1).toString() == title)
            return row;
    }
    return -1;
}

void remove(CalendarPage &page, int row)
{
    // Column 3 holds the row's buttons.
    page.table()->widgetShown(row, 3)->findChild<QPushButton *>(u"deleteEvent"_s)->click();
    page.deleteDialog()->saveButton()->click();
}

void edit(CalendarPage &page, int row)
{
    page.table()->widgetShown(row, 3)->findChild<QPushButton *>(u"editEvent"_s)->click();
}

} // namespace CalendarDriver
