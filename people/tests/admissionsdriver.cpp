/*
 * Finds rows by the text they show, clicks the buttons inside their cells and waits on the page's
 * own counters, so a caller can go from cycles to applicants to a dossier. The lookups give -1 or
 * null when nothing fits, and the two openers turn that into false before any click. Each wait
 * keeps the event loop running for at most 15 seconds.
 */
#include "people/tests/admissionsdriver.h"

#include "kit/formdialog.h"
#include "kit/recordtable.h"
#include "people/admissions/admissionspage.h"
#include "people/admissions/declinedialog.h"
#include "people/admissions/dossierdialog.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace AdmissionsDriver {

bool settle(const AdmissionsPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000);
}

int rowWith(const RecordTable &table, int column, const QString &text)
{
    for (int row = 0; row < table.rowsShown(); ++row) {
        // Only the first line counts: a cell showing "Ada\nfemale" matches "Ada", and the topmost
        // match wins.
        if (table.textShown(row, column).section(u'\n', 0, 0) == text)
            return row;
    }
    return -1;
}

QPushButton *rowButton(const RecordTable &table, int row, const QString &name)
{
    const int last = table.view()->model()->columnCount() - 1;
    QWidget *cell = table.widgetShown(row, last);
    return cell ? cell->findChild<QPushButton *>(name) : nullptr;
}

bool viewApplicants(AdmissionsPage &page, const QString &cycleTitle)
{
    const int row = rowWith(*page.cyclesTable(), 0, cycleTitle);
    QPushButton *view = row < 0 ? nullptr : rowButton(*page.cyclesTable(), row, u"viewApplicants"_s);
    if (!view)
        return false;
    view->click();
    return settle(page);
}

bool openDossier(AdmissionsPage &page, const QString &candidate)
{
    const int row = rowWith(*page.applicantsTable(), 1, candidate);
    QPushButton *view = row < 0 ? nullptr : rowButton(*page.applicantsTable(), row, u"viewDossier"_s);
    if (!view)
        return false;
    view->click();
    // There is no wait here, so the dossier must be open by the time the click returns.
    return page.dossier()->isOpen();
}

bool decisionDone(const AdmissionsPage &page)
{
    return QTest::qWaitFor(
        [&page] {
            // All three must hold in the same check, so a reload still running after the write
            // keeps the wait going.
            return !page.declineDialog()->isSaving() && !page.dossier()->isBusy() && page.loadsRunning() == 0;
        },
        15000);
}

} // namespace AdmissionsDriver
