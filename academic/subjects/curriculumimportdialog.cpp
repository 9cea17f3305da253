/*
 * Turns the first sheet of a workbook into subject rows, previews them and works out which can be
 * imported. Rows arrive from loadFile or from fill, are kept in m_rows, and pass through showRows,
 * which derives the plan, the preview, the list of rows left out and the button text from them.
 * The form has two faces, one for choosing a file and one for the preview, and m_rows alone
 * decides which is visible. Section names should be set before rows are loaded, since both reading
 * and planning use them.
 */
#include "academic/subjects/curriculumimportdialog.h"

#include "kit/buttons.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "spreadsheet/sheetrecords.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Keeps a sheet with many bad rows from stretching the form.
constexpr int LeftOutLinesShown = 8;

// The dash is for display only; m_rows keeps the empty code or section that the plan is made from.
QJsonObject previewRecord(const SubjectsRules::ImportRow &row)
{
    return { { u"name"_s, row.name },
             { u"code"_s, row.code.isEmpty() ? u"—"_s : row.code },
             { u"section"_s, row.section.isEmpty() ? u"—"_s : row.section } };
}

} // namespace

CurriculumImportDialog::CurriculumImportDialog(QWidget *host)
    : FormDialog(host, u"Bulk Import Curriculum"_s, u"Import Subjects"_s, true)
{
    modal()->setObjectName(u"curriculumImportDialog"_s);
    saveButton()->setObjectName(u"importSubjects"_s);
    auto *intro = new QLabel(u"Upload an Excel (.xlsx or .xls) file with columns <code>Subject Name</code>, "
                             u"<code>Subject Code</code>, <code>Section</code>. A section of "
                             u"<code>All Sections</code> makes the subject one of every section."_s,
                             body());
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    fields()->addWidget(intro);

    m_faces = new QStackedWidget(body());
    m_choose = Buttons::secondary(u"Click to browse spreadsheet file\n.xlsx or .xls files only"_s, m_faces);
    m_choose->setObjectName(u"chooseSpreadsheet"_s);
    m_choose->setMinimumHeight(96);
    m_faces->addWidget(m_choose);

    auto *previewFace = new QWidget(m_faces);
    auto *previewLayout = new QVBoxLayout(previewFace);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    const auto column = [](const QString &title, const QString &field) {
        // The field name is captured by value because the column outlives this call.
        return RecordColumn { title,
                              [field](const QJsonObject &row) { return row.value(field).toString(); } };
    };
    m_preview = new RecordTable(
        { QString(), u"No rows"_s, u"The sheet holds headings only."_s },
        { column(u"Name"_s, u"name"_s), column(u"Code"_s, u"code"_s), column(u"Section"_s, u"section"_s) },
        previewFace);
    m_preview->setObjectName(u"importPreview"_s);
    m_preview->setPageSize(8);
    previewLayout->addWidget(m_preview);
    m_leftOut = new QLabel(previewFace);
    m_leftOut->setObjectName(u"importLeftOut"_s);
    // Plain text keeps any markup characters in these lines from being read as formatting.
    m_leftOut->setTextFormat(Qt::PlainText);
    m_leftOut->setWordWrap(true);
    previewLayout->addWidget(m_leftOut);
    m_clear = Buttons::secondary(u"Clear"_s, previewFace);
    m_clear->setObjectName(u"clearImport"_s);
    previewLayout->addWidget(m_clear, 0, Qt::AlignLeft);
    // Added second, so the preview is index 1 and the choose button index 0, the numbers showRows
    // relies on.
    m_faces->addWidget(previewFace);
    fields()->addWidget(m_faces);

    connect(m_choose, &QPushButton::clicked, this, &CurriculumImportDialog::onChooseClicked);
    connect(m_clear, &QPushButton::clicked, this, &CurriculumImportDialog::clearFields);
    // Runs last because it ends in showRows, which uses the preview, the label and the stack built
    // above.
    clearFields();
}

void CurriculumImportDialog::setSections(const QJsonArray &sections)
{
    // Rows already loaded keep their present plan until showRows next runs.
    m_sectionNames.clear();
    for (const QJsonValue &section : sections)
        m_sectionNames.append(section["name"_L1].toString());
}

void CurriculumImportDialog::openEmpty()
{
    clearFields();
    open();
}

void CurriculumImportDialog::onChooseClicked()
{
    const QString path
        = QFileDialog::getOpenFileName(modal(), u"Choose a spreadsheet"_s,
                                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                       u"Excel workbooks (*.xlsx *.xls)"_s);
    // The path is empty when the user cancels, and the rows already loaded then stay.
    if (!path.isEmpty())
        loadFile(path);
}

void CurriculumImportDialog::loadFile(const QString &path)
{
    const auto read = Spreadsheet::readFirstSheet(path);
    if (!read) {
        // Drops the rows of an earlier file, so that they cannot be imported under the error of
        // this one.
        clearFields();
        showError(read.error().message);
        return;
    }
    // The first section name is the default for rows without one; value(0) gives an empty string
    // when no sections are set.
    m_rows = SubjectsRules::importRows(SheetRecords::fromRows(read.value()), m_sectionNames.value(0));
    showRows();
}

void CurriculumImportDialog::fill(const QList<SubjectsRules::ImportRow> &rows)
{
    m_rows = rows;
    showRows();
}

// Must follow every change to m_rows, as the plan and all that the form displays are rebuilt only
// here.
void CurriculumImportDialog::showRows()
{
    m_plan = SubjectsRules::planImport(m_rows, m_sectionNames);
    QJsonArray records;
    // The preview lists all rows read, including those the plan leaves out; the button counts only
    // the kept ones.
    for (const SubjectsRules::ImportRow &row : std::as_const(m_rows))
        records.append(previewRecord(row));
    m_preview->setRecords(records);
    m_leftOut->setText(leftOutText());
    m_leftOut->setVisible(!m_plan.leftOut.isEmpty());
    saveButton()->setText(u"Import %1 Subjects"_s.arg(m_plan.kept.size()));
    m_faces->setCurrentIndex(m_rows.isEmpty() ? 0 : 1);
}

// Gives a heading, up to eight reasons and a count of the rest. With 11 of 30 rows left out, the
// heading says 11 of 30, eight lines follow and the last says 3 more.
QString CurriculumImportDialog::leftOutText() const
{
    if (m_plan.leftOut.isEmpty())
        return {};
    QStringList lines { u"%1 of %2 rows will be left out:"_s.arg(m_plan.leftOut.size()).arg(m_rows.size()) };
    for (const QString &line : m_plan.leftOut.mid(0, LeftOutLinesShown))
        lines.append(u"• "_s + line);
    if (m_plan.leftOut.size() > LeftOutLinesShown)
        lines.append(u"… and %1 more."_s.arg(m_plan.leftOut.size() - LeftOutLinesShown));
    return lines.join(u'\n');
}

QString CurriculumImportDialog::problem()
{
    // Tells two cases apart: no rows at all, and rows of which none can be kept. One kept row is
    // enough to go on, even when others are left out.
    if (m_rows.isEmpty())
        return u"Choose a spreadsheet with at least one subject row."_s;
    if (m_plan.kept.isEmpty())
        return u"None of the rows can be imported; correct the sheet and choose it again."_s;
    return {};
}

void CurriculumImportDialog::clearFields()
{
    // Emptying the rows and redrawing also empties the plan's source and brings back the choose
    // button.
    m_rows.clear();
    showRows();
}
