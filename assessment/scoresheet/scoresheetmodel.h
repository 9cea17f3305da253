#pragma once

#include "assessment/scoresheet/scoresheetrules.h"

#include <QAbstractTableModel>

// The score sheet's rows as a table: name, registration number, the scores (editable), the CA
// total, the total and the grade. A score outside its range is kept as typed and marked, with
// the problem as its tooltip, so the teacher sees what to correct; the sheet is not saved meanwhile.
class ScoreSheetModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ScoreSheetModel(QObject *parent = nullptr);

    void setSheet(const QList<ScoreSheetRules::SheetRow> &rows, int caCount,
                  QList<ScoreSheetRules::GradeBand> bands);
    void setRows(const QList<ScoreSheetRules::SheetRow> &rows);
    const QList<ScoreSheetRules::SheetRow> &rows() const { return m_rows; }
    int caCount() const { return m_caCount; }
    // The score a column edits, or nothing for the other columns.
    std::optional<ScoreSheetRules::Score> scoreAt(int column) const;
    int gradeColumn() const { return columnCount() - 1; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

Q_SIGNALS:
    // A score was typed: the page's summary, save button and unsaved mark follow.
    void scoresEdited();

private:
    QList<ScoreSheetRules::SheetRow> m_rows;
    int m_caCount = 2;
    QList<ScoreSheetRules::GradeBand> m_bands;
};
