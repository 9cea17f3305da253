#pragma once

#include "admin/calendar/calendarrules.h"
#include "kit/formdialog.h"

class DateField;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// "Add event" or "Edit event": title, type, the first and last day, and details.
class EventDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit EventDialog(QWidget *host);

    // Opens empty for a new event.
    void openForNew();
    // Opens filled from a loaded event; its id is what the save changes.
    void openFor(const QJsonObject &event);
    // Fills the form without opening it: eventId empty for a new event. For correcting a write sent before.
    void fill(const QString &eventId, const CalendarRules::EventFields &fields);
    // The event being edited; empty for a new one.
    const QString &eventId() const { return m_eventId; }
    // What the form holds once it passed its check.
    CalendarRules::EventFields values() const;

private:
    QString problem() override;
    void clearFields() override;
    void keepDetailsShort();
    void followStart();

    QString m_eventId;
    QLineEdit *m_title;
    QComboBox *m_category;
    DateField *m_start;
    DateField *m_end;
    QPlainTextEdit *m_details;
};
