/*
 * Drives form dialogs, the date field and the write notice with simulated keys and clicks, and
 * checks what the user would meet: errors, focus, field contents and whether submitted() fires.
 * init() gives every test and every data row a fresh active window. Forms are locals built on that
 * window, so they are gone before cleanup() deletes it. The forms defined here supply only fields,
 * problem() and clearFields(); the behaviour being checked lies in the classes they use.
 */
#include "kit/datefield.h"
#include "kit/formdialog.h"
#include "kit/modaldialog.h"
#include "kit/tests/nameform.h"
#include "kit/writenotice.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A form of many lines, the first of which must be filled.
class LinesForm final : public FormDialog
{
public:
    // Needs at least one line: problem() reads m_lines.front(), which is undefined for an empty
    // vector.
    LinesForm(QWidget *host, int lines)
        : FormDialog(host, u"Many Lines"_s, u"Save"_s)
    {
        // emplace_back() returns the stored pointer, so the same line edit is kept in m_lines and
        // laid out in the form.
        for (int line = 0; line < lines; ++line)
            fields()->addWidget(m_lines.emplace_back(new QLineEdit(body())));
    }

private:
    QString problem() override
    {
        return m_lines.front()->text().isEmpty() ? u"Fill the first line."_s : QString();
    }
    // The one test that uses this form opens it once, so nothing typed has to be emptied.
    void clearFields() override { }

    std::vector<QLineEdit *> m_lines;
};

// A form with a name and a date, as most forms have.
class DatedForm final : public FormDialog
{
public:
    explicit DatedForm(QWidget *host)
        : FormDialog(host, u"Add Holiday"_s, u"Save Holiday"_s)
        , m_name(new QLineEdit(body()))
        , m_day(new DateField(body()))
    {
        // The name goes in first, and the tests expect the keyboard to be there whenever the form
        // opens.
        fields()->addWidget(m_name);
        fields()->addWidget(m_day);
    }

    QLineEdit *name() const { return m_name; }
    DateField *day() const { return m_day; }

private:
    // Only the day is checked, so a form with an empty name may still be submitted.
    QString problem() override { return m_day->date() ? QString() : u"Choose the day."_s; }
    void clearFields() override
    {
        m_name->clear();
        m_day->clear();
    }

    QLineEdit *m_name;
    DateField *m_day;
};

// Looks the label up by object name among all the modal's descendants; if the dialog gave it
// another name, this would return null.
QLabel *problemLine(const FormDialog &form)
{
    return form.modal()->findChild<QLabel *>(u"fieldProblem"_s);
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each run.
// A slot ending in _data supplies the rows for the slot it is named after.
class TestFormDialog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void checkStopsABadFormAndPassesAGoodOne();
    void panelGrowsWithItsFormAndShowsTheProblem_data();
    void panelGrowsWithItsFormAndShowsTheProblem();
    void savingIgnoresAnotherSave();
    void refusalIsShownAsPlainTextAndClearedOnOpen();
    void closeAndClearEmptiesTheFields();
    void writeNoticeSaysWhereTheChangeIs();
    void typedDatesAreRead_data();
    void typedDatesAreRead();
    void emptyDateFieldOpensOnThisMonth();
    void dateTypedInEitherFormIsShownOneWay();
    void dateOutsideTheLimitsIsNamedNotMissing();
    void returnInADateSavesTheForm();
    void cancelledFormReopensClean_data();
    void cancelledFormReopensClean();
    void problemGoesWhenAFieldChanges();
    void focusGoesBackToWhatOpenedTheDialog();
    void returnOnCancelCancels();

private:
    std::unique_ptr<QWidget> m_window;
};

void TestFormDialog::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 700);
    m_window->show();
    m_window->activateWindow();
    // A widget has focus only in the active window, so the focus checks depend on this wait. When
    // it fails, Qt Test does not run the test function.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestFormDialog::cleanup()
{
    // Also runs when a failed check made the test return early, so no window is left to take
    // activation from the next one.
    m_window.reset();
}

void TestFormDialog::checkStopsABadFormAndPassesAGoodOne()
{
    NameForm form(m_window.get());
    QSignalSpy submitted(&form, &FormDialog::submitted);
    form.open();
    QVERIFY(form.isOpen());
    // Focus may settle only after events are processed, hence the retrying check.
    QTRY_VERIFY(form.field()->hasFocus());

    form.saveButton()->click();
    QCOMPARE(submitted.size(), 0);
    QCOMPARE(form.error(), u"Enter the name."_s);

    QTest::keyClicks(form.field(), u"Ada"_s);
    // Return in the field takes the same path as Save. The count of 1 also shows that the rejected
    // click above emitted nothing.
    QTest::keyClick(form.field(), Qt::Key_Return);
    QCOMPARE(submitted.size(), 1);
    QCOMPARE(form.error(), QString());
    // Submitting does not close the form, which leaves it there to show a refusal.
    QVERIFY(form.isOpen());
}

void TestFormDialog::panelGrowsWithItsFormAndShowsTheProblem_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("a form the window has room for") << 12 << false;
    QTest::newRow("a form taller than the window") << 40 << true;
}

void TestFormDialog::panelGrowsWithItsFormAndShowsTheProblem()
{
    QFETCH(int, lines);
    QFETCH(bool, scrolls);
    LinesForm form(m_window.get(), lines);
    form.open();
    auto *scroll = form.modal()->panel()->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QTRY_COMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
    // The limit is nine tenths of the window: 700 * 9 / 10 = 630. Multiplying first matters, since
    // 9 / 10 in integers is 0.
    QVERIFY(form.modal()->panel()->height() <= m_window->height() * 9 / 10);

    form.saveButton()->click();
    QCOMPARE(form.error(), u"Fill the first line."_s);
    const QLabel *problem = form.modal()->findChild<QLabel *>(u"fieldProblem"_s);
    // Translates the label into the viewport's coordinates, where one scrolled out of sight falls
    // outside the viewport's own rectangle. In the 40-line row this passes only if the form has
    // scrolled to its problem.
    const QRect shown(problem->mapTo(scroll->viewport(), QPoint()), problem->size());
    QVERIFY2(scroll->viewport()->rect().contains(shown), "the problem is in view under the form");
}

void TestFormDialog::savingIgnoresAnotherSave()
{
    NameForm form(m_window.get());
    QSignalSpy submitted(&form, &FormDialog::submitted);
    form.open();
    form.field()->setText(u"Ada"_s);
    form.setSaving(true);
    QVERIFY(form.isSaving());
    // The field holds a valid name, so only the saving state can stop this Return.
    QTest::keyClick(form.field(), Qt::Key_Return);
    QCOMPARE(submitted.size(), 0);
    form.setSaving(false);
    QCOMPARE(form.saveButton()->text(), u"Save Name"_s);
    // A form that does not save names what runs.
    form.setSaving(true, u"Generating…"_s);
    QCOMPARE(form.saveButton()->text(), u"Generating…"_s);
    form.setSaving(false);
    form.saveButton()->click();
    // Exactly one: the Return pressed while saving was dropped, not held back and submitted later.
    QCOMPARE(submitted.size(), 1);
}

void TestFormDialog::refusalIsShownAsPlainTextAndClearedOnOpen()
{
    NameForm form(m_window.get());
    form.open();
    form.showError(u"<b>Name</b> taken"_s);
    // text() returns the source string in either format, so comparing the text alone would not
    // show that the tags stay unrendered.
    QCOMPARE(problemLine(form)->textFormat(), Qt::PlainText);
    QCOMPARE(problemLine(form)->text(), u"<b>Name</b> taken"_s);
    // Hides the modal directly instead of calling closeAndClear(), so the error has to go without
    // that call.
    form.modal()->hide();
    form.open();
    QCOMPARE(form.error(), QString());
}

void TestFormDialog::closeAndClearEmptiesTheFields()
{
    NameForm form(m_window.get());
    form.open();
    form.field()->setText(u"Ada"_s);
    form.showError(u"Could not save."_s);
    form.closeAndClear();
    QVERIFY(!form.isOpen());
    QCOMPARE(form.field()->text(), QString());
    QCOMPARE(form.error(), QString());
}

void TestFormDialog::writeNoticeSaysWhereTheChangeIs()
{
    WriteNotice notice(m_window.get());
    QVERIFY(notice.isHidden());
    notice.showQueued();
    QVERIFY(notice.isQueuedShown());
    QVERIFY(notice.text().contains(u"on this computer"_s));
    QVERIFY(notice.text().contains(u"when the connection returns"_s));

    notice.showSent(u"3 students admitted."_s);
    // The sent text replaces the queued one in the same notice, and the queued state must go with
    // it.
    QVERIFY(!notice.isQueuedShown());
    QVERIFY(notice.isVisible());
    QCOMPARE(notice.text(), u"3 students admitted."_s);

    notice.findChild<QToolButton *>(u"closeNotice"_s)->click();
    QVERIFY(notice.isHidden());
}

void TestFormDialog::typedDatesAreRead_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("read");
    QTest::newRow("ISO") << u"2026-03-15"_s << QDate(2026, 3, 15);
    QTest::newRow("as shown") << u"15 Mar 2026"_s << QDate(2026, 3, 15);
    QTest::newRow("month in full, any case") << u" 5 SEPTEMBER 2026 "_s << QDate(2026, 9, 5);
    // Both numbers could be a month, so this row settles the order: 1 February, not 2 January.
    QTest::newRow("day first with slashes") << u"1/2/2026"_s << QDate(2026, 2, 1);
    QTest::newRow("day first with dots") << u"31.12.2025"_s << QDate(2025, 12, 31);
    // An invalid QDate in the second column means that the text must not be read as a date.
    QTest::newRow("no such day") << u"31/02/2026"_s << QDate();
    QTest::newRow("no such month") << u"2026-13-01"_s << QDate();
    // "Ma" could begin March or May.
    QTest::newRow("month too short to tell") << u"15 Ma 2026"_s << QDate();
    QTest::newRow("two-digit year") << u"15/03/26"_s << QDate();
    QTest::newRow("words") << u"next monday"_s << QDate();
}

void TestFormDialog::typedDatesAreRead()
{
    QFETCH(QString, typed);
    QFETCH(QDate, read);
    // value_or() turns a missing result into the invalid QDate that the rejected rows expect.
    QCOMPARE(DateField::parse(typed).value_or(QDate()), read);
}

void TestFormDialog::emptyDateFieldOpensOnThisMonth()
{
    DatedForm form(m_window.get());
    form.open();
    DateField *day = form.day();
    QVERIFY(day->isEmpty());
    QVERIFY(!day->date());
    QCOMPARE(day->editor()->text(), QString());

    QTest::keyClick(day->editor(), Qt::Key_Down, Qt::AltModifier);
    QVERIFY(day->isCalendarOpen());
    const QDate today = QDate::currentDate();
    QCOMPARE(day->calendar()->yearShown(), today.year());
    QCOMPARE(day->calendar()->monthShown(), today.month());
    // The calendar offers no day in 1901 or before, in line with the typed 1901-01-01 that another
    // test expects to be refused.
    QVERIFY(day->calendar()->minimumDate().year() > 1901);

    // Picking a day fills the field and gives the keyboard back to it.
    QWidget *days = day->calendar()->focusProxy() ? day->calendar()->focusProxy() : day->calendar();
    // The selection starts on today, so one step right is tomorrow, also across a month's end:
    // from 31 March it is 1 April.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    QVERIFY(!day->isCalendarOpen());
    QCOMPARE(day->date(), today.addDays(1));
    QCOMPARE(day->editor()->text(), DateField::displayText(today.addDays(1)));
    // The Return that picked the day must not close the dialog around the calendar.
    QVERIFY(form.isOpen());
}

void TestFormDialog::dateTypedInEitherFormIsShownOneWay()
{
    DatedForm form(m_window.get());
    form.open();
    // Focus given to the date field as a whole has to arrive in its inner editor.
    form.day()->setFocus();
    QTRY_VERIFY(form.day()->editor()->hasFocus());
    QTest::keyClicks(form.day()->editor(), u"2026-03-15"_s);
    // Tab leaves the field at once and the day reads as the field shows dates.
    QTest::keyClick(form.day()->editor(), Qt::Key_Tab);
    QVERIFY(!form.day()->editor()->hasFocus());
    QCOMPARE(form.day()->editor()->text(), u"15 Mar 2026"_s);
    QCOMPARE(form.day()->date(), QDate(2026, 3, 15));

    // The calendar opens on the chosen day's month.
    form.day()->openCalendar();
    QCOMPARE(form.day()->calendar()->yearShown(), 2026);
    QCOMPARE(form.day()->calendar()->monthShown(), 3);
}

void TestFormDialog::dateOutsideTheLimitsIsNamedNotMissing()
{
    DatedForm form(m_window.get());
    QSignalSpy submitted(&form, &FormDialog::submitted);
    form.open();
    QTest::keyClicks(form.day()->editor(), u"1901-01-01"_s);
    form.saveButton()->click();
    QCOMPARE(submitted.size(), 0);
    // The expected text is the date field's own, not the "Choose the day." of this form's
    // problem(): something was typed, so the user is told why it does not count.
    QCOMPARE(form.error(), form.day()->unreadableText());
    QVERIFY(form.error().contains(DateField::displayText(DateField::defaultEarliest)));
    QVERIFY(form.day()->editor()->property("invalid").toBool());
}

void TestFormDialog::returnInADateSavesTheForm()
{
    DatedForm form(m_window.get());
    QSignalSpy submitted(&form, &FormDialog::submitted);
    form.open();
    form.day()->setFocus();
    QTest::keyClicks(form.day()->editor(), u"15 Mar 2026"_s);
    QTest::keyClick(form.day()->editor(), Qt::Key_Return);
    // The name is still empty here; the form goes through because problem() asks only for the day.
    QCOMPARE(submitted.size(), 1);
    QCOMPARE(form.error(), QString());
}

void TestFormDialog::cancelledFormReopensClean_data()
{
    // 0 clicks Cancel, 1 presses Escape in the name field, and 2 clicks the close button in the
    // dialog.
    QTest::addColumn<int>("way");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close button") << 2;
}

void TestFormDialog::cancelledFormReopensClean()
{
    QFETCH(int, way);
    DatedForm form(m_window.get());
    form.open();
    QTest::keyClicks(form.name(), u"Founders' Day"_s);
    QTest::keyClicks(form.day()->editor(), u"2026-03-15"_s);
    // Set after the typing, because a change to a field clears the error and there would be
    // nothing left for the reopening to clean.
    form.showError(u"A holiday on that day exists."_s);
    if (way == 0)
        form.modal()->findChild<QPushButton *>(u"cancelForm"_s)->click();
    else if (way == 1)
        QTest::keyClick(form.name(), Qt::Key_Escape);
    else
        form.modal()->findChild<QToolButton *>(u"dialogClose"_s)->click();
    QVERIFY(!form.isOpen());

    form.open();
    QCOMPARE(form.name()->text(), QString());
    QVERIFY(form.day()->isEmpty());
    QCOMPARE(form.error(), QString());
    QTRY_VERIFY(form.name()->hasFocus());
}

void TestFormDialog::problemGoesWhenAFieldChanges()
{
    DatedForm form(m_window.get());
    form.open();
    form.saveButton()->click();
    QCOMPARE(form.error(), u"Choose the day."_s);
    // A lone "2" is not a date yet, so the error goes because of the edit itself and not because
    // the form now passes its check.
    QTest::keyClicks(form.day()->editor(), u"2"_s);
    QCOMPARE(form.error(), QString());

    // A refusal from the server goes too once the user changes what it was about.
    form.showError(u"A holiday on that day exists."_s);
    QTest::keyClicks(form.name(), u"x"_s);
    QCOMPARE(form.error(), QString());
}

void TestFormDialog::focusGoesBackToWhatOpenedTheDialog()
{
    auto *layout = new QVBoxLayout(m_window.get());
    auto *add = new QPushButton(u"Add holiday"_s, m_window.get());
    auto *remove = new QPushButton(u"Delete holiday"_s, m_window.get());
    layout->addWidget(add);
    layout->addWidget(remove);
    // Children added to a window that is already visible stay hidden until shown, and a hidden
    // button cannot take focus.
    add->show();
    remove->show();
    DatedForm form(m_window.get());

    add->setFocus();
    QTRY_VERIFY(add->hasFocus());
    form.open();
    QTRY_VERIFY(form.name()->hasFocus());
    QTest::keyClick(form.name(), Qt::Key_Escape);
    QTRY_VERIFY(add->hasFocus());

    // When the opener is gone the focus does not land on the next button, which deletes.
    form.open();
    // Deleted while the dialog is open, so the dialog must notice that its opener no longer exists
    // before giving focus back.
    delete add;
    QTest::keyClick(form.name(), Qt::Key_Escape);
    QVERIFY(!form.isOpen());
    // Focus could still move a moment after closing. A retrying check would pass at once on a
    // negative condition, so the test waits first.
    QTest::qWait(50);
    QVERIFY(!remove->hasFocus());
}

void TestFormDialog::returnOnCancelCancels()
{
    DatedForm form(m_window.get());
    QSignalSpy submitted(&form, &FormDialog::submitted);
    form.open();
    // With a valid day the form would pass its check, so no submission below means that Return
    // acted on Cancel and did not reach Save.
    QTest::keyClicks(form.day()->editor(), u"2026-03-15"_s);
    auto *cancel = form.modal()->findChild<QPushButton *>(u"cancelForm"_s);
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    QCOMPARE(submitted.size(), 0);
    QVERIFY(!form.isOpen());
}

QTEST_MAIN(TestFormDialog)
#include "tst_formdialog.moc"
