#pragma once

#include <QDate>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

// The one date field of every form. It is empty until a day is chosen, takes a
// typed date in the form it shows ("15 Mar 2026") or as 2026-03-15, and opens a
// calendar on the chosen day's month, else on this month (the button, Alt+Down
// or F4). Return and Escape are left to the dialog around it.
class DateField final : public QWidget
{
    Q_OBJECT

public:
    static inline const QDate defaultEarliest { 1950, 1, 1 };
    static inline const QDate defaultLatest { 2099, 12, 31 };

    explicit DateField(QWidget *parent = nullptr);

    // The day chosen; none while the field is empty or its text is not a date in range.
    std::optional<QDate> date() const;
    void setDate(const std::optional<QDate> &date);
    void clear();
    bool isEmpty() const;
    // Text was typed that is not a date between the limits.
    bool isUnreadable() const;
    void setRange(const QDate &earliest, const QDate &latest);
    // What to tell the user when the typed text is not a date.
    QString unreadableText() const;

    QLineEdit *editor() const { return m_editor; }
    QToolButton *calendarButton() const { return m_button; }
    QCalendarWidget *calendar() const { return m_calendar; }
    bool isCalendarOpen() const;
    void openCalendar();

    // A typed date: "15 Mar 2026", "15 March 2026", "15/03/2026" (day first) or
    // "2026-03-15"; none when it is not one of those or not a real day.
    static std::optional<QDate> parse(const QString &text);
    static QString displayText(const QDate &date);

Q_SIGNALS:
    // The user typed or picked something.
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onEditingFinished();
    void onDayPicked(const QDate &day);
    bool inRange(const QDate &date) const;

    QLineEdit *m_editor;
    QToolButton *m_button;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
    QDate m_earliest = defaultEarliest;
    QDate m_latest = defaultLatest;
};
