/*
 * Works the academic period screen through its widgets, so that tests and picture programs share
 * one way of filling its forms. A save function switches to the right pane, presses the create
 * button, fills the fields it finds by object name and presses save. It returns without waiting
 * for the outcome, so callers wait for the dialog to close or call settle. The remaining functions
 * only read what the tables and dialogs show.
 */
#include "academic/tests/academicperioddriver.h"

#include "academic/period/academicperiodpage.h"
#include "academic/period/createsectiondialog.h"
#include "academic/period/createsessiondialog.h"
#include "academic/period/createtermdialog.h"
#include "kit/datefield.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "kit/waitingchoices.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using AcademicPeriodRules::Pane;

namespace {

// Ends the run with the missing field's name, so a renamed widget is reported here instead of
// crashing as a null pointer in the caller.
template<typename T> T *field(ModalDialog *modal, const QString &name)
{
    T *found = modal->findChild<T *>(name);
    if (!found)
        qFatal("no field %s", qPrintable(name));
    return found;
}

// Types the day as a user does, in the ISO form the field also takes.
void typeDate(ModalDialog *modal, const QString &name, QDate date)
{
    QLineEdit *editor = field<DateField>(modal, name)->editor();
    editor->clear();
    QTest::keyClicks(editor, date.toString(Qt::ISODate));
}

void openDialog(AcademicPeriodPage &page, Pane pane)
{
    // The pane comes first, because the create button opens the form of the pane being shown.
    page.setPane(pane);
    page.createButton()->click();
}

} // namespace

namespace AcademicPeriodDriver {

bool settle(const AcademicPeriodPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000);
}

void saveSession(AcademicPeriodPage &page, const QString &title, QDate open, QDate close)
{
    openDialog(page, Pane::Sessions);
    ModalDialog *modal = page.sessionDialog()->modal();
    field<QLineEdit>(modal, u"sessionTitle"_s)->setText(title);
    // An invalid date leaves the field untouched, so a caller can pass {} to save a session
    // without its dates.
    if (open.isValid())
        typeDate(modal, u"sessionStart"_s, open);
    if (close.isValid())
        typeDate(modal, u"sessionEnd"_s, close);
    field<QPushButton>(modal, u"saveSession"_s)->click();
}

void openTermDialog(AcademicPeriodPage &page)
{
    openDialog(page, Pane::Terms);
}

void saveTerm(AcademicPeriodPage &page, const QString &term, const QString &session, QDate open, QDate close)
{
    openDialog(page, Pane::Terms);
    ModalDialog *modal = page.termDialog()->modal();
    auto *termField = field<QComboBox>(modal, u"termName"_s);
    termField->setCurrentIndex(termField->findData(term));
    auto *sessionField = field<QComboBox>(modal, u"termSession"_s);
    // A session from the server is found by its item data. When that gives -1, the waiting entry
    // is looked up by its display text instead.
    const int listed = sessionField->findData(session);
    // A session still waiting to sync is chosen as the user sees it.
    sessionField->setCurrentIndex(listed >= 0 ? listed
                                              : sessionField->findText(WaitingChoices::text(session)));
    typeDate(modal, u"termStart"_s, open);
    typeDate(modal, u"termEnd"_s, close);
    field<QPushButton>(modal, u"saveTerm"_s)->click();
}

void saveSection(AcademicPeriodPage &page, const QString &name)
{
    openDialog(page, Pane::Sections);
    ModalDialog *modal = page.sectionDialog()->modal();
    field<QLineEdit>(modal, u"sectionName"_s)->setText(name);
    field<QPushButton>(modal, u"saveSection"_s)->click();
}

int rowWith(const RecordTable *table, int column, const QString &text)
{
    // The text must match exactly, including case, and only rows now shown are searched.
    for (int row = 0; row < table->rowsShown(); ++row) {
        if (table->textShown(row, column) == text)
            return row;
    }
    return -1;
}

QPushButton *makeActiveButton(const RecordTable *table, int row)
{
    QWidget *cell = table->widgetShown(row, 5);
    return cell ? cell->findChild<QPushButton *>(u"makeActive"_s) : nullptr;
}

QString actionText(const RecordTable *table, int row)
{
    QWidget *cell = table->widgetShown(row, 5);
    if (!cell)
        return {};
    // A button wins over a label; a cell with neither gives an empty text.
    if (auto *button = cell->findChild<QPushButton *>())
        return button->text();
    auto *label = cell->findChild<QLabel *>();
    return label ? label->text() : QString();
}

QString dialogError(const AcademicPeriodPage &page)
{
    // Closed dialogs are passed over, so a problem left in one of them is not reported.
    for (ModalDialog *modal :
         { page.sessionDialog()->modal(), page.termDialog()->modal(), page.sectionDialog()->modal() }) {
        if (modal->isOpen())
            return modal->findChild<QLabel *>(u"fieldProblem"_s)->text();
    }
    return {};
}

} // namespace AcademicPeriodDriver
