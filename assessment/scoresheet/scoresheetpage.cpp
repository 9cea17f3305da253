/*
 * Loads the score sheet of one subject class into an editable table, works out its figures, and
 * sends it back through the write queue or exchanges it with an Excel workbook. The model holds
 * the whole sheet; a search proxy sits on it and a page proxy on that, so figures, saves, imports
 * and exports read the model and ignore what the view hides. A change of the tab's parameters goes
 * through the discard question into load(), which ends in showSheet(). The optional m_sheet marks
 * an open sheet, and showFigures() derives which buttons are usable from it, m_saving and the
 * range check.
 */
#include "assessment/scoresheet/scoresheetpage.h"

#include "assessment/scoresheet/scoresheetmodel.h"
#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/mutationqueue.h"
#include "core/schoolstore.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/emptystate.h"
#include "kit/errorbanner.h"
#include "kit/loadingindicator.h"
#include "kit/messagebox.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/pagination.h"
#include "kit/paginationbar.h"
#include "kit/plainlabel.h"
#include "kit/writenotice.h"
#include "spreadsheet/sheetread.h"
#include "spreadsheet/xlsxwriting.h"
#include "workspace/workspacestore.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString saveText = u"Save Sheet"_s;
// Serves two cases: the fallback text when the request fails, and the message when a reply arrives
// but no sheet can be made from it.
const QString loadFailure = u"Failed to load score sheet."_s;
const DiscardQuestion discardScores {
    u"Unsaved scores"_s, u"The scores you entered on this sheet have not been saved. Discard them?"_s,
    u"discardScoresQuestion"_s
};

// Searches by name or registration number, over the whole sheet.
class SheetSearch final : public QSortFilterProxyModel
{
public:
    // m_sheet is set in the initialiser list, before setSourceModel, because the filter reads it
    // as soon as the proxy looks at its source rows.
    SheetSearch(ScoreSheetModel *sheet, QObject *parent)
        : QSortFilterProxyModel(parent)
        , m_sheet(sheet)
    {
        setSourceModel(sheet);
    }
    void setSearch(const QString &search)
    {
        m_search = search;
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        // The row number is the source model's, which is also the index into rows(). The size
        // check comes first because at() must not be called past the end of the list.
        return row < m_sheet->rows().size()
            && ScoreSheetRules::matchesSearch(m_sheet->rows().at(row), m_search);
    }

private:
    ScoreSheetModel *m_sheet;
    QString m_search;
};

// The rows of one page of what the search keeps.
class PageSlice final : public QSortFilterProxyModel
{
public:
    // The source is the search proxy, not the model, so row numbers here count the students the
    // search kept and pages have no gaps.
    PageSlice(QAbstractItemModel *rows, QObject *parent)
        : QSortFilterProxyModel(parent)
    {
        setSourceModel(rows);
    }
    void show(int page, int pageSize)
    {
        // The slice is worked out from the row count at this moment and stays fixed until the next
        // call. Whoever changes the sheet or the search has to call show again, which showPage
        // does.
        m_slice = Pagination::slice(page, pageSize, sourceModel()->rowCount());
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        // The end is exclusive: a slice with begin 12 and end 24 keeps rows 12 to 23.
        return row >= m_slice.begin && row < m_slice.end;
    }

private:
    Pagination::Slice m_slice;
};

// Used both as an offered page size and as the size the pager starts with, so the starting size is
// one the user can choose again.
constexpr int firstPageSize = 12;

} // namespace

// Builds the widgets, connects them, then reads the subject class from the tab. showSheet() runs
// before load() so that titles, figures and buttons have a valid state at once, even for a tab
// that names no subject class and so loads nothing.
ScoreSheetPage::ScoreSheetPage(ApiClient &api, MutationQueue &queue, SchoolStore &school,
                               WorkspaceStore &workspace, const QString &tabId, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_queue(queue)
    , m_school(school)
    , m_workspace(workspace)
    , m_tabId(tabId)
{
    setObjectName(u"scoreSheetPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shell = new PageShell(this);
    layout->addWidget(shell);

    m_header = new PageHeader(u"✎"_s, u"Score Sheet"_s, {}, this);
    m_import = Buttons::secondary(u"Import Excel"_s, m_header);
    m_import->setObjectName(u"importScores"_s);
    m_export = Buttons::secondary(u"Export Excel"_s, m_header);
    m_export->setObjectName(u"exportScores"_s);
    m_save = Buttons::primary(saveText, m_header);
    m_save->setObjectName(u"saveSheet"_s);
    m_saveSpinner = new ButtonSpinner(m_save);
    for (QPushButton *button : { m_import, m_export, m_save })
        m_header->addAction(button);
    shell->addWidget(m_header);

    m_loadError = new ErrorBanner(this);
    m_loadError->setObjectName(u"sheetLoadError"_s);
    shell->addWidget(m_loadError);
    m_saveError = new ErrorBanner(this);
    m_saveError->setObjectName(u"sheetSaveError"_s);
    shell->addWidget(m_saveError);
    m_written = new WriteNotice(this);
    shell->addWidget(m_written);
    m_importReport = PlainLabel::make({}, u"importReport"_s, this);
    m_importReport->setWordWrap(true);
    m_importReport->hide();
    shell->addWidget(m_importReport);
    m_rangeWarning = PlainLabel::make({}, u"rangeWarning"_s, this);
    m_rangeWarning->setStyleSheet(u"color: #9f1239; font-weight: 600;"_s);
    m_rangeWarning->hide();
    shell->addWidget(m_rangeWarning);
    shell->addWidget(makeSummary());

    m_search = new QLineEdit(this);
    m_search->setObjectName(u"sheetSearch"_s);
    m_search->setPlaceholderText(u"Name or Reg Number..."_s);
    m_search->setAccessibleName(u"Search Student"_s);
    m_search->setClearButtonEnabled(true);
    shell->addWidget(m_search);

    m_model = new ScoreSheetModel(this);
    m_filter = new SheetSearch(m_model, this);
    m_faces = new QStackedWidget(this);
    // The order in which faces are added is relied on elsewhere by number: 0 is loading, 1 no
    // students, 2 no sheet open. The table's face comes last and is chosen by pointer. A new face
    // put before these would shift the numbers used in load() and showSheet().
    m_faces->addWidget(new LoadingIndicator(u"Loading score sheet…"_s, m_faces));
    m_faces->addWidget(new EmptyState(u"No students enrolled in this class yet."_s, {}, {}, m_faces));
    m_faces->addWidget(new EmptyState(
        u"No score sheet open"_s,
        u"Open a subject's score sheet from Subjects → Teacher Allocations to enter scores."_s, {}, m_faces));
    m_pageSlice = new PageSlice(m_filter, this);
    m_sheetFace = new QWidget(m_faces);
    auto *sheetLayout = new QVBoxLayout(m_sheetFace);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableView(m_sheetFace);
    m_table->setObjectName(u"scoreTable"_s);
    m_table->setModel(m_pageSlice);
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->verticalHeader()->hide();
    // The mode for all columns has to be set before the one for column 0, since the general call
    // would overwrite the exception. Both need the model to be set already, because a section must
    // exist to be given a mode.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->setMinimumHeight(420);
    sheetLayout->addWidget(m_table, 1);
    m_pager = new PaginationBar(m_sheetFace);
    m_pager->setObjectName(u"sheetPager"_s);
    m_pager->setPageSizeOptions({ firstPageSize, 24, 48, 100 });
    // Gives the pager a page size before the first showPage, which reads the size back from the
    // pager.
    m_pager->setState(1, 0, firstPageSize);
    sheetLayout->addWidget(m_pager);
    m_faces->addWidget(m_sheetFace);
    shell->addWidget(m_faces, 1);

    // A new search changes how many rows there are, so the view goes back to page 1 rather than
    // stay on a page that may no longer exist.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        static_cast<SheetSearch *>(m_filter)->setSearch(text);
        showPage(1);
    });
    connect(m_pager, &PaginationBar::pageSizeChanged, this,
            [this](int size) { m_pager->setState(m_pager->page(), m_filter->rowCount(), size); });
    connect(m_pager, &PaginationBar::pageChanged, this, &ScoreSheetPage::showPage);
    // An edit makes an earlier "saved" notice untrue, so it is cleared. showFigures() then
    // recounts the rows out of range, which may switch the save button on or off.
    connect(m_model, &ScoreSheetModel::scoresEdited, this, [this] {
        m_unsaved = true;
        m_written->clear();
        showFigures();
    });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_import, &QPushButton::clicked, this, &ScoreSheetPage::onImportClicked);
    connect(m_export, &QPushButton::clicked, this, &ScoreSheetPage::onExportClicked);
    connect(&m_workspace, &WorkspaceStore::openTabsChanged, this, &ScoreSheetPage::onTabsChanged);

    m_subjectClassId = subjectClassIn(m_workspace, m_tabId);
    showSheet();
    if (!m_subjectClassId.isEmpty())
        load();
}

QWidget *ScoreSheetPage::makeSummary()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    // Builds one titled figure and returns its value label, so that showFigures() can change the
    // text later. The "0%" stands only until the first call of it.
    const auto figure = [&](const QString &title, const QString &name) {
        auto *box = new QWidget(bar);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(PlainLabel::make(title, u"summaryTitle"_s, box));
        QLabel *value = PlainLabel::make(u"0%"_s, name, box);
        value->setStyleSheet(u"font-size: 18px; font-weight: 700;"_s);
        column->addWidget(value);
        row->addWidget(box);
        return value;
    };
    m_average = figure(u"Class Average"_s, u"classAverage"_s);
    m_highest = figure(u"Highest Score"_s, u"highestScore"_s);
    m_passRate = figure(u"Pass Rate"_s, u"passRate"_s);
    row->addStretch();
    return bar;
}

// Gives an empty string when the tab is not open, has no parameters or names no subject class;
// callers treat these alike.
QString ScoreSheetPage::subjectClassIn(const WorkspaceStore &workspace, const QString &tabId)
{
    for (const TabRecord &tab : workspace.openTabs()) {
        if (tab.id == tabId)
            return tab.params.value_or(QJsonObject()).value("subjectClassId"_L1).toString();
    }
    return {};
}

// The subjects screen re-targets the open tab to another subject class: the edits of this one
// are not carried over unasked.
void ScoreSheetPage::onTabsChanged()
{
    // The signal fires for changes to the open tabs in general, so the wanted class is compared
    // with the one shown. An empty answer, as when this tab has gone, leaves the sheet as it is.
    const QString wanted = subjectClassIn(m_workspace, m_tabId);
    if (wanted == m_subjectClassId || wanted.isEmpty())
        return;
    // The class id changes only inside the callback. If the user keeps the edits, the page still
    // belongs to the old subject class and a save goes there.
    askBeforeLeaving([this, wanted] {
        m_subjectClassId = wanted;
        load();
    });
}

void ScoreSheetPage::askBeforeLeaving(std::function<void()> leave)
{
    // The unsaved mark is dropped before leave runs, so that whatever leave does finds nothing
    // left to ask about.
    askToDiscard(this, m_unsaved, discardScores, [this, leave = std::move(leave)] {
        m_unsaved = false;
        leave();
    });
}

// The number of CA scores per student, always 2 or 3. The sheet's own count wins; otherwise the
// school's setting decides, and anything but 3 there gives 2. With m_caCount 0 and a school
// setting of 3 the answer is 3; with m_caCount 2 it is 2 whatever the school says.
int ScoreSheetPage::caCount() const
{
    if (m_caCount == 2 || m_caCount == 3)
        return m_caCount;
    return m_school.noOfCa() == 3 ? 3 : 2;
}

QCoro::Task<> ScoreSheetPage::load()
{
    QPointer<ScoreSheetPage> self(this);
    // A copy, because m_subjectClassId may be pointed at another class while the request is under
    // way.
    const QString subjectClassId = m_subjectClassId;
    ++m_loadsRunning;
    m_loadError->setMessage({});
    // With no sheet held, save() and the export button's handler do nothing while the new one is
    // being read.
    m_sheet.reset();
    m_unsaved = false;
    m_faces->setCurrentIndex(0);
    auto reading = m_api.get(u"/result/get-assignment"_s,
                             RequestOptions { { { u"subjectClass"_s, subjectClassId } } });
    const ApiResult result = co_await reading;
    // The page may have been deleted during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    // Counted down before the check for an outdated answer, so that a dropped load does not leave
    // the count too high.
    --m_loadsRunning;
    // Another class was chosen meanwhile, and its own load fills the page. Showing this answer
    // would put one class's scores under the other's id.
    if (subjectClassId != m_subjectClassId)
        co_return;
    if (!result) {
        m_loadError->setMessage(errorText(result.error(), loadFailure));
    } else if (result.value().fromOfflineCache && result.value().offlineApproximate) {
        // The cache's copy of another subject class's sheet must never pass for this one.
        m_loadError->setMessage(u"This score sheet is not saved on this computer. Connect to open it."_s);
    } else {
        m_sheet = ScoreSheetRules::sheetFromReply(result.value().payload(), subjectClassId);
        if (!m_sheet)
            m_loadError->setMessage(loadFailure);
        const QJsonValue count = result.value().payload()["noOfCa"_L1];
        // A count that is missing, not a number or not whole becomes 0, which makes caCount() fall
        // back to the school's setting.
        m_caCount = count.isDouble() ? count.toInt() : 0;
    }
    showSheet();
}

void ScoreSheetPage::showSheet()
{
    const bool open = m_sheet.has_value();
    m_header->setBadge({});
    if (open) {
        setWindowTitle(m_sheet->subjectName);
        // With a term the line reads class, session, term; without one it is the class label
        // alone, even if a session label is present.
        m_header->setSubtitle(m_sheet->classLabel
                              + (m_sheet->termLabel.isEmpty() ? QString()
                                                              : u" · "_s + m_sheet->sessionLabel + u" · "_s
                                         + m_sheet->termLabel + u" term"_s));
        m_model->setSheet(m_sheet->rows, caCount(), ScoreSheetRules::bandsInForce(m_school.schoolSettings()));
        m_faces->setCurrentWidget(m_sheet->rows.isEmpty() ? m_faces->widget(1) : m_sheetFace);
    } else {
        m_model->setSheet({}, caCount(), ScoreSheetRules::bandsInForce(m_school.schoolSettings()));
        m_faces->setCurrentIndex(m_subjectClassId.isEmpty() ? 2 : 1);
    }
    m_header->setTitle(open && !m_sheet->subjectName.isEmpty() ? m_sheet->subjectName : u"Score Sheet"_s);
    // Comes after setSheet, because the page slice and the pager's total are counted from the rows
    // now in the model.
    showPage(1);
    showFigures();
}

void ScoreSheetPage::showPage(int page)
{
    static_cast<PageSlice *>(m_pageSlice)->show(page, m_pager->pageSize());
    m_pager->setState(page, m_filter->rowCount(), m_pager->pageSize());
}

// To be called after any change to the rows, m_sheet or m_saving: it is the one place that brings
// the figures, the range warning and the buttons in line with them.
void ScoreSheetPage::showFigures()
{
    const QList<ScoreSheetRules::SheetRow> &rows = m_model->rows();
    const ScoreSheetRules::Summary summary = ScoreSheetRules::summaryOf(rows, caCount());
    m_average->setText(summary.average);
    m_highest->setText(summary.highest);
    m_passRate->setText(summary.passRate);
    const int invalid = ScoreSheetRules::invalidRows(rows, caCount());
    m_rangeWarning->setVisible(invalid > 0);
    m_rangeWarning->setText(
        invalid == 1
            ? u"1 student has a score outside its range (marked in red). Correct it to save."_s
            : u"%1 students have scores outside their range (marked in red). Correct them to save."_s.arg(
                invalid));
    const bool open = m_sheet.has_value();
    // An empty sheet has nothing to send, and one row out of range blocks the whole save. Import
    // is held back during a save so that it cannot replace rows whose save is still running.
    m_save->setEnabled(open && !m_saving && invalid == 0 && !rows.isEmpty());
    m_import->setEnabled(open && !m_saving);
    m_export->setEnabled(open);
}

QString ScoreSheetPage::summaryText() const
{
    return m_average->text() + u' ' + m_highest->text() + u' ' + m_passRate->text();
}

QCoro::Task<> ScoreSheetPage::save()
{
    // Repeats the button's conditions, since the button is only refreshed by showFigures() while
    // load() can drop the sheet in between.
    if (!m_sheet || m_saving || ScoreSheetRules::invalidRows(m_model->rows(), caCount()) > 0)
        co_return;
    QPointer<ScoreSheetPage> self(this);
    m_saving = true;
    m_saveError->setMessage({});
    m_written->clear();
    m_saveSpinner->start(u"Saving…"_s);
    // Runs after m_saving is set, which is what disables Save and Import during the wait.
    showFigures();
    const WriteDescriptor write = ScoreSheetRules::saveWrite(*m_sheet, m_model->rows(), caCount());
    auto sending = m_queue.run(m_api, write);
    const WriteResult result = co_await sending;
    if (!self)
        co_return;
    m_saving = false;
    m_saveSpinner->stop();
    // A failed save leaves the typed scores and the unsaved mark in place, so the user can try
    // again and is still asked before leaving.
    if (!result) {
        m_saveError->setMessage(errorText(result.error(), u"Could not save score sheet."_s));
    } else {
        m_unsaved = false;
        m_sheet->rows = m_model->rows();
        // There is no reply when the write is only queued, which gives a null value here. From
        // version 4, a reply carrying 5 sets 5, and a queued save counts 4 + 1 = 5. A sheet that
        // came without a version stays without one unless the reply brings it.
        const QJsonValue version
            = result.value().reply ? result.value().reply->payload()["version"_L1] : QJsonValue();
        if (version.isDouble())
            m_sheet->version = version.toInteger();
        else if (m_sheet->version)
            // A later save from this computer follows the one kept here, which raises the version once sent.
            m_sheet->version = *m_sheet->version + 1;
        if (result.value().pending)
            m_written->showQueued(ScoreSheetRules::saveQueuedText());
        else
            m_written->showSent(u"Score sheet saved."_s);
    }
    showFigures();
}

// A workbook that cannot be read changes nothing on the sheet. Otherwise the scores go into the
// model only; nothing is sent until the user saves.
void ScoreSheetPage::importFrom(const QString &path)
{
    const auto read = Spreadsheet::readFirstSheet(path);
    if (!read) {
        QMessageBox *box
            = MessageBox::make(QMessageBox::Warning, u"Import Score Sheet Excel"_s,
                               u"Failed to parse Excel file. Please use the exported score sheet template."_s,
                               QMessageBox::Ok, this);
        box->setObjectName(u"importFailed"_s);
        // open() returns at once, so the box must delete itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    const ScoreSheetRules::ImportOutcome outcome
        = ScoreSheetRules::importScores(m_model->rows(), SheetRecords::fromRows(read.value()), caCount());
    // Importing a file that changes no score does not mark the sheet unsaved, though the report is
    // shown either way.
    if (outcome.rows != m_model->rows()) {
        m_model->setRows(outcome.rows);
        m_unsaved = true;
        m_written->clear();
    }
    m_importReport->setText(outcome.report());
    m_importReport->show();
    showFigures();
}

// Writes the model's rows, so scores not yet saved are included. Returns the problem as text, or
// nothing when the workbook was written.
std::optional<QString> ScoreSheetPage::exportTo(const QString &path) const
{
    return Spreadsheet::writeWorkbook(
        path, u"Score Sheet"_s,
        ScoreSheetRules::exportRows(m_model->rows(), caCount(),
                                    ScoreSheetRules::bandsInForce(m_school.schoolSettings())));
}

void ScoreSheetPage::onImportClicked()
{
    const QString path
        = QFileDialog::getOpenFileName(this, u"Import Score Sheet Excel"_s,
                                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                       u"Excel workbook (*.xlsx *.xls)"_s);
    // The path is empty when the user cancels the dialog.
    if (!path.isEmpty())
        importFrom(path);
}

void ScoreSheetPage::onExportClicked()
{
    if (!m_sheet)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(
        this, u"Export the score sheet"_s,
        folder + u'/' + ScoreSheetRules::exportFileName(m_sheet->classLabel, m_sheet->subjectName),
        u"Excel workbook (*.xlsx)"_s);
    if (path.isEmpty())
        return;
    if (const std::optional<QString> problem = exportTo(path)) {
        QMessageBox *box
            = MessageBox::make(QMessageBox::Warning, u"Export Excel"_s, *problem, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}
