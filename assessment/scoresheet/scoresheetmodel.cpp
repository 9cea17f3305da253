/*
 * Presents the sheet's rows to Qt views as an editable table whose layout depends on the number of
 * CAs. setSheet swaps rows, CA count and grade bands in one reset; after that scoreAt is the one
 * place that maps a column to a score, and reading, headings, flags and editing go through it.
 * Totals, grades and range marks are worked out from the rows at each read, so no stored result
 * can go stale. An edit enters by setData, which changes the row, then tells the views and then
 * the page.
 */
#include "assessment/scoresheet/scoresheetmodel.h"

#include <QBrush>
#include <QColor>
#include <QLocale>

using namespace Qt::Literals::StringLiterals;
using namespace ScoreSheetRules;

namespace {

constexpr int NameColumn = 0;
constexpr int RegistrationColumn = 1;
constexpr int FirstScoreColumn = 2;

QString scoreHeading(Score which)
{
    switch (which) {
    case Score::FirstCa:
        return u"CA 1 (20)"_s;
    case Score::SecondCa:
        return u"CA 2 (20)"_s;
    case Score::ThirdCa:
        return u"CA 3 (20)"_s;
    case Score::Exam:
        return u"Exam (60)"_s;
    }
    return {};
}

} // namespace

ScoreSheetModel::ScoreSheetModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void ScoreSheetModel::setSheet(const QList<SheetRow> &rows, int caCount, QList<GradeBand> bands)
{
    beginResetModel();
    m_rows = rows;
    // Anything but 3 becomes 2, so that columnCount, which adds this number directly, agrees with
    // scoresShown, which lists two CAs for any count other than 3.
    m_caCount = caCount == 3 ? 3 : 2;
    m_bands = std::move(bands);
    endResetModel();
}

// Keeps the CA count and the bands. No scoresEdited follows, so a caller that brings in new scores
// must mark them unsaved and refresh the figures itself.
void ScoreSheetModel::setRows(const QList<SheetRow> &rows)
{
    setSheet(rows, m_caCount, m_bands);
}

// Columns: name, registration, the CAs, "Total CA", the exam, "Total (100)", "Grade".
std::optional<Score> ScoreSheetModel::scoreAt(int column) const
{
    // The exam is last in scoresShown, so the CAs number one less than its size. With two CAs,
    // columns 2 and 3 are CAs, 4 is "Total CA", 5 (2 + 2 + 1) is the exam, 6 the total and 7 the
    // grade.
    const QList<Score> shown = scoresShown(m_caCount);
    const int cas = int(shown.size()) - 1;
    if (column >= FirstScoreColumn && column < FirstScoreColumn + cas)
        return shown.at(column - FirstScoreColumn);
    if (column == FirstScoreColumn + cas + 1)
        return Score::Exam;
    return std::nullopt;
}

int ScoreSheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ScoreSheetModel::columnCount(const QModelIndex &parent) const
{
    // The 4 stands for "Total CA", the exam, the total and the grade, which gives 8 columns with
    // two CAs and 9 with three.
    return parent.isValid() ? 0 : FirstScoreColumn + m_caCount + 4;
}

QVariant ScoreSheetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SheetRow &row = m_rows.at(index.row());
    const int column = index.column();
    const std::optional<Score> score = scoreAt(column);
    const std::optional<QString> problem = score ? scoreProblem(*score, row.score(*score)) : std::nullopt;
    const int totalColumn = gradeColumn() - 1;
    // Scores can each be in range and still exceed the limit together: 20 + 20 + 20 + 60 is 120.
    // The mark then goes on the total, as no single score is at fault.
    const bool overHundred = column == totalColumn && total(row, m_caCount) > MaxTotal;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == NameColumn)
            return row.name;
        if (column == RegistrationColumn)
            return row.regNumber;
        // The editor gets the full value while the cell shows one decimal: 12.25 is edited as
        // 12.25 and shown as 12.3.
        if (score)
            return role == Qt::EditRole ? QVariant(row.score(*score))
                                        : QVariant(decimalText(row.score(*score), 1));
        if (column == gradeColumn())
            return QString(u"Grade "_s + gradeOf(m_bands, total(row, m_caCount)).letter);
        if (column == totalColumn)
            return decimalText(total(row, m_caCount), 1);
        return decimalText(caTotal(row, m_caCount), 1);
    case Qt::ToolTipRole:
        if (problem)
            return *problem;
        if (overHundred)
            return u"The scores add up to more than 100."_s;
        return {};
    case Qt::BackgroundRole:
        return problem || overHundred ? QVariant(QBrush(QColor(0xfd, 0xe2, 0xe4))) : QVariant();
    case Qt::ForegroundRole:
        return problem || overHundred ? QVariant(QBrush(QColor(0x9f, 0x12, 0x39))) : QVariant();
    case Qt::TextAlignmentRole:
        return column <= RegistrationColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant ScoreSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == NameColumn)
        return u"Student Name"_s;
    if (section == RegistrationColumn)
        return u"Reg Number"_s;
    if (const std::optional<Score> score = scoreAt(section))
        return scoreHeading(*score);
    if (section == gradeColumn())
        return u"Grade"_s;
    if (section == gradeColumn() - 1)
        return u"Total (100)"_s;
    return u"Total CA"_s;
}

Qt::ItemFlags ScoreSheetModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    return scoreAt(index.column()) ? base | Qt::ItemIsEditable : base;
}

// An emptied field stores 0; a text that is not a number is refused and the score stays.
bool ScoreSheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An invalid index has column -1, for which scoreAt finds no score, so it is refused here as
    // well.
    const std::optional<Score> score = scoreAt(index.column());
    if (role != Qt::EditRole || !score || index.row() >= m_rows.size())
        return false;
    const QString text = value.toString().trimmed();
    bool readable = text.isEmpty();
    // A number held in a QVariant turns into text with a decimal point whatever the system's
    // language, so it is read back by the C locale's rules.
    const double number = readable ? 0 : QLocale::c().toDouble(text, &readable);
    if (!readable)
        return false;
    m_rows[index.row()].setScore(*score, number);
    // The range runs to the grade because one score also changes the totals, the grade and the red
    // marks of its row.
    Q_EMIT dataChanged(this->index(index.row(), FirstScoreColumn), this->index(index.row(), gradeColumn()));
    Q_EMIT scoresEdited();
    return true;
}
