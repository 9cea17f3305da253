#pragma once

#include "kit/sheetimportdialog.h"

#include <algorithm>

// A screen's import as small as it gets: each line of the "file" name is a row, blank lines are left
// out, and a name in lower case keeps the whole sheet from being sent.
class LinesImport final : public SheetImportDialog
{
public:
    explicit LinesImport(QWidget *host)
        : SheetImportDialog(host, QStringLiteral("Import names"), QStringLiteral("One name a line."),
                            { QStringLiteral("Name") }, QStringLiteral("Import %1 Names"))
    { }

    void readFile(const QString &path) override
    {
        QList<QStringList> cells;
        QStringList skipped;
        const QStringList lines = path.split(u'\n');
        for (qsizetype line = 0; line < lines.size(); ++line) {
            if (lines.at(line).isEmpty())
                skipped.append(QStringLiteral("Row %1: no name").arg(line + 1));
            else
                cells.append({ lines.at(line) });
        }
        m_read = int(cells.size());
        m_lowerCase = std::count_if(cells.cbegin(), cells.cend(),
                                    [](const QStringList &row) { return row.first().front().isLower(); });
        showPreview(cells, skipped);
    }

    int m_read = 0;
    qsizetype m_lowerCase = 0;

private:
    void forgetRows() override { m_read = 0; }
    QString rowsProblem() const override
    {
        return m_lowerCase ? QStringLiteral("%1 name(s) in lower case.").arg(m_lowerCase) : QString();
    }
};
