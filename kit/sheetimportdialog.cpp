/*
 * Lets the user pick a spreadsheet, look over the rows read from it and send them, with the rows
 * left out and the server's refusals listed around the table. The chosen path goes to readFile(),
 * and showPreview() is where cells and skipped rows become visible. That method also switches the
 * dialog between its two states, browsing or previewing, and decides whether the save button can
 * be used. The constructor and clearFields() reach the browsing state by giving it two empty
 * lists.
 */
#include "kit/sheetimportdialog.h"

#include "core/apitypes.h"
#include "core/errortext.h"
#include "kit/buttons.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Plain text is set because a label left to guess would render a line that looks like markup, and
// some lines come from a server reply.
QLabel *listLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The break stands only between lines, so no lines give an empty string and one line gives no
// trailing break.
QString bullets(const QStringList &lines)
{
    QStringList bulleted;
    for (const QString &line : lines)
        bulleted.append(u"• "_s + line);
    return bulleted.join(u'\n');
}

} // namespace

// countText needs a %1 for the number of rows: "Import %1 rows" starts as "Import 0 rows". The
// base class is initialised before the members, so arg(0) reads the text before it is moved away.
SheetImportDialog::SheetImportDialog(QWidget *host, const QString &title, const QString &explanation,
                                     const QStringList &columns, QString countText)
    : FormDialog(host, title, countText.arg(0), true)
    , m_countText(std::move(countText))
{
    modal()->setObjectName(u"sheetImportDialog"_s);
    saveButton()->setObjectName(u"sendImport"_s);
    fields()->addWidget(FormFields::hint(explanation, body()));
    m_browse = Buttons::secondary(u"Click to browse spreadsheet file (.xlsx or .xls files only)"_s, body());
    m_browse->setObjectName(u"browseSpreadsheet"_s);
    m_browse->setMinimumHeight(64);
    fields()->addWidget(m_browse);
    m_preview = new QTableWidget(0, int(columns.size()), body());
    m_preview->setObjectName(u"importPreview"_s);
    m_preview->setHorizontalHeaderLabels(columns);
    m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_preview->verticalHeader()->hide();
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setMinimumHeight(160);
    // The rows left out come first: they are what the user must see before sending.
    m_skipped = listLabel(u"importSkipped"_s, body());
    fields()->addWidget(m_skipped);
    fields()->addWidget(m_preview);
    m_refusals = listLabel(u"importRefusals"_s, body());
    fields()->addWidget(m_refusals);
    m_clear = Buttons::secondary(u"Clear"_s, body());
    m_clear->setObjectName(u"clearImport"_s);
    fields()->addWidget(m_clear, 0, Qt::AlignLeft);
    connect(m_browse, &QPushButton::clicked, this, &SheetImportDialog::onBrowseClicked);
    connect(m_clear, &QPushButton::clicked, this, &SheetImportDialog::clearFields);
    showPreview({}, {});
}

void SheetImportDialog::onBrowseClicked()
{
    // A further click while the file dialog exists does not open a second one.
    if (m_fileDialog)
        return;
    m_fileDialog
        = new QFileDialog(modal()->window(), u"Choose a spreadsheet"_s, {}, u"Spreadsheets (*.xlsx *.xls)"_s);
    m_fileDialog->setObjectName(u"importFileDialog"_s);
    m_fileDialog->setFileMode(QFileDialog::ExistingFile);
    m_fileDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_fileDialog, &QFileDialog::fileSelected, this, &SheetImportDialog::readFile);
    // Returns at once; the path arrives through fileSelected, and a cancelled dialog changes
    // nothing here.
    m_fileDialog->open();
}

void SheetImportDialog::showPreview(const QList<QStringList> &cells, const QStringList &skipped)
{
    // A file whose rows were all left out counts as read. With no cells and 3 skipped rows the
    // browse button gives way to the table and the Clear button, the list names the 3 rows, and
    // the save button counts 0 and stays disabled.
    const bool anyRead = !cells.isEmpty() || !skipped.isEmpty();
    m_browse->setVisible(!anyRead);
    m_preview->setVisible(anyRead);
    m_clear->setVisible(anyRead);
    // Refusals speak of rows sent earlier, not of those now being shown.
    m_refusals->clear();
    m_preview->setRowCount(int(cells.size()));
    for (int row = 0; row < cells.size(); ++row) {
        // Runs over the table's columns, not the row's cells: a row of 2 cells under 4 headings
        // gets two empty ones, and cells beyond the headings are not shown. The table owns its
        // items and deletes those it replaces.
        for (int column = 0; column < m_preview->columnCount(); ++column)
            m_preview->setItem(row, column, new QTableWidgetItem(cells.at(row).value(column)));
    }
    m_skipped->setVisible(!skipped.isEmpty());
    m_skipped->setText(skipped.isEmpty()
                           ? QString()
                           : u"%1 row(s) will be left out:\n"_s.arg(skipped.size()) + bullets(skipped));
    saveButton()->setText(m_countText.arg(cells.size()));
    saveButton()->setEnabled(!cells.isEmpty());
}

void SheetImportDialog::showRefusal(const ApiFailure &failure, const QString &fallback)
{
    showError(errorText(failure, fallback));
    QStringList lines;
    // Without a reply, or with one that has no "errors" array, the list stays empty and the label
    // is cleared, leaving only the error text above. The preview is not touched, so the refused
    // rows remain in view.
    if (failure.reply) {
        for (const QJsonValue &line : failure.reply->data.toObject().value("errors"_L1).toArray())
            lines.append(line.toString());
    }
    m_refusals->setText(bullets(lines));
}

QString SheetImportDialog::problem()
{
    // Each new check drops the refusals of the last attempt before the rows are judged again.
    m_refusals->clear();
    return rowsProblem();
}

void SheetImportDialog::clearFields()
{
    // Rows, error and preview go together, so no count or message outlives the rows it was about.
    forgetRows();
    showError({});
    showPreview({}, {});
}
