/*
 * Couples a text editor with a popup calendar to edit one optional date. The text is the only
 * store of the value: date() parses it at each call and rejects days outside the limits, and a
 * picked day is written back as text. When editing finishes, readable text is put in the standard
 * form and the "invalid" property is set or cleared. Typing and picking both end in edited(),
 * while setDate() called from code emits nothing.
 */
#include "kit/datefield.h"

#include "assets/assets.h"
#include "kit/colors.h"
#include "kit/icontint.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// parse() must keep accepting this form, because the field reads its own text back through it.
const QString shownFormat = u"d MMM yyyy"_s;

// The month a name stands for: its first three letters or more, in English, as shown.
int monthNamed(const QString &name)
{
    // Two letters can fit several months ("Ma" is March or May, "Ju" June or July); from three on,
    // at most one month fits. Longer beginnings such as "Sept" work too.
    if (name.size() < 3)
        return 0;
    const QLocale english = QLocale::c();
    for (int month = 1; month <= 12; ++month) {
        if (english.monthName(month).startsWith(name, Qt::CaseInsensitive))
            return month;
    }
    return 0;
}

// QDate does not roll impossible parts over: 31 April gives an invalid date, which becomes none
// here instead of 1 May.
std::optional<QDate> validDay(int year, int month, int day)
{
    const QDate date(year, month, day);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

DateField::DateField(QWidget *parent)
    : QWidget(parent)
    , m_editor(new QLineEdit(this))
    , m_button(new QToolButton(this))
    , m_popup(new QFrame(this, Qt::Popup))
    , m_calendar(new QCalendarWidget(m_popup))
{
    m_editor->setObjectName(u"dateEditor"_s);
    m_editor->setPlaceholderText(u"e.g. "_s + displayText(QDate::currentDate()));
    m_editor->setToolTip(u"Type a date such as 15 Mar 2026 or 2026-03-15, or pick one (Alt+Down)"_s);
    m_editor->installEventFilter(this);
    // Tab goes from the text straight on to the next field; the keyboard opens the calendar with Alt+Down.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setObjectName(u"dateButton"_s);
    m_button->setIcon(IconTint::icon(Assets::icon(u"calendar"_s), Colors::muted));
    m_button->setToolTip(u"Pick a date"_s);
    m_button->setAccessibleName(u"Pick a date"_s);
    m_button->setCursor(Qt::PointingHandCursor);
    // Focus given to the field as a whole lands in the editor, so a form can treat the field as
    // one widget.
    setFocusProxy(m_editor);
    setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_button);

    // Being a Qt::Popup, the frame is a window of its own that closes on a click outside, yet it
    // is still deleted with the field.
    m_popup->setObjectName(u"datePopup"_s);
    auto *popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(4, 4, 4, 4);
    popupLayout->addWidget(m_calendar);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The same limits as inRange() checks, so the calendar offers no day that date() would reject.
    m_calendar->setDateRange(m_earliest, m_latest);
    // Room for six weeks of days under the month's name, so no row is cut.
    m_calendar->setMinimumSize(300, 240);

    connect(m_button, &QToolButton::clicked, this, &DateField::openCalendar);
    connect(m_editor, &QLineEdit::editingFinished, this, &DateField::onEditingFinished);
    // textEdited is sent for typing but not for setText(), so a date set by code does not count as
    // an edit.
    connect(m_editor, &QLineEdit::textEdited, this, [this] {
        m_editor->setProperty("invalid", false);
        Q_EMIT edited();
    });
    // Return on a day arrives as activated, a single mouse click as clicked.
    connect(m_calendar, &QCalendarWidget::activated, this, &DateField::onDayPicked);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateField::onDayPicked);
}

std::optional<QDate> DateField::parse(const QString &text)
{
    static const QRegularExpression iso(u"^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"_s);
    static const QRegularExpression dayFirst(u"^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"_s);
    static const QRegularExpression named(u"^(\\d{1,2})\\s+([A-Za-z]+)\\.?,?\\s+(\\d{4})$"_s);
    // Trims the ends and makes each run of spaces one, so stray spaces do not spoil a match.
    const QString typed = text.simplified();
    if (const QRegularExpressionMatch match = iso.match(typed); match.hasMatch())
        return validDay(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The day comes before the month: 03/04/2026 is 3 April. Once a pattern matches, its result is
    // final, even if it is no real day, since no other pattern could fit the same text.
    if (const QRegularExpressionMatch match = dayFirst.match(typed); match.hasMatch())
        return validDay(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (const QRegularExpressionMatch match = named.match(typed); match.hasMatch()) {
        const int month = monthNamed(match.captured(2));
        if (month > 0)
            return validDay(match.captured(3).toInt(), month, match.captured(1).toInt());
    }
    return std::nullopt;
}

QString DateField::displayText(const QDate &date)
{
    return QLocale::c().toString(date, shownFormat);
}

std::optional<QDate> DateField::date() const
{
    const std::optional<QDate> typed = parse(m_editor->text());
    return typed && inRange(*typed) ? typed : std::nullopt;
}

// A day outside the limits is still shown, but date() then gives none and isUnreadable() is true.
void DateField::setDate(const std::optional<QDate> &date)
{
    m_editor->setText(date ? displayText(*date) : QString());
    m_editor->setProperty("invalid", false);
}

void DateField::clear()
{
    setDate(std::nullopt);
}

bool DateField::isEmpty() const
{
    return m_editor->text().trimmed().isEmpty();
}

bool DateField::isUnreadable() const
{
    return !isEmpty() && !date();
}

// The earliest day must not be after the latest, as std::clamp() in openCalendar() requires. The
// text is left alone, so a date accepted before can become unreadable under new limits.
void DateField::setRange(const QDate &earliest, const QDate &latest)
{
    m_earliest = earliest;
    m_latest = latest;
    m_calendar->setDateRange(earliest, latest);
}

QString DateField::unreadableText() const
{
    return u"Enter a date between %1 and %2, such as %3 or %4."_s.arg(
        displayText(m_earliest), displayText(m_latest), displayText(QDate::currentDate()),
        QDate::currentDate().toString(Qt::ISODate));
}

bool DateField::isCalendarOpen() const
{
    return m_popup->isVisible();
}

void DateField::openCalendar()
{
    // Without a usable date this is today, moved to the nearer limit if needed: with a latest day
    // of 31 Dec 2020, the calendar opens on December 2020.
    const QDate shown = date().value_or(std::clamp(QDate::currentDate(), m_earliest, m_latest));
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    // Settles the popup's size before it is shown, because the placing below depends on its width
    // and height.
    m_popup->adjustSize();
    // Below the field, or above it when the screen ends first.
    QPoint place = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (place.y() + m_popup->height() > area.bottom())
            place.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // Keeps the popup inside the screen's sides: with right edge 1919 and width 320, x is at
        // most 1599. The inner max covers a popup wider than the screen, where the upper bound
        // would fall below the lower one, which std::clamp() does not allow.
        place.setX(
            std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(place);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool altDown = key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier);
        if (altDown || key->key() == Qt::Key_F4) {
            openCalendar();
            // Consumes the key, so the editor does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DateField::onEditingFinished()
{
    if (isEmpty())
        return;
    // A readable date is shown the one way, so the user sees which day was understood.
    if (const std::optional<QDate> typed = date())
        m_editor->setText(displayText(*typed));
    // Set before polish(), which is when a style rule reads the property.
    m_editor->setProperty("invalid", isUnreadable());
    m_editor->style()->polish(m_editor);
}

void DateField::onDayPicked(const QDate &day)
{
    m_popup->hide();
    setDate(day);
    m_editor->style()->polish(m_editor);
    m_editor->setFocus(Qt::PopupFocusReason);
    // setDate() is silent, so the pick is announced here.
    Q_EMIT edited();
}

bool DateField::inRange(const QDate &date) const
{
    return date >= m_earliest && date <= m_latest;
}
