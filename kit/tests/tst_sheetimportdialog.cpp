// The spreadsheet import frame: the count on Save follows the rows that will be sent, the rows
// left out are listed, Clear brings the file chooser back, the screen's check of the rows keeps
// them from being sent, and a refusal lists the server's lines.
#include "core/apitypes.h"
#include "kit/modaldialog.h"
#include "kit/sheetimportdialog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A screen's import as small as it gets: each line of the "file" name is a row, blank lines are left
// out, and a name in lower case keeps the whole sheet from being sent.
class LinesImport final : public SheetImportDialog
{
public:
    explicit LinesImport(QWidget *host)
        : SheetImportDialog(host, u"Import names"_s, u"One name a line."_s, { u"Name"_s },
                            u"Import %1 Names"_s)
    { }

    void readFile(const QString &path) override
    {
        QList<QStringList> cells;
        QStringList skipped;
        const QStringList lines = path.split(u'\n');
        for (qsizetype line = 0; line < lines.size(); ++line) {
            if (lines.at(line).isEmpty())
                skipped.append(u"Row %1: no name"_s.arg(line + 1));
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
        return m_lowerCase ? u"%1 name(s) in lower case."_s.arg(m_lowerCase) : QString();
    }
};

} // namespace

class TestSheetImportDialog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsOnlyTheRowsSent();
    void rowsTheScreenRefusesAreNotSent();
    void refusalListsEachLine();
};

void TestSheetImportDialog::countsOnlyTheRowsSent()
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    LinesImport import(&window);
    import.open();
    QCOMPARE(import.saveButton()->text(), u"Import 0 Names"_s);
    QVERIFY(!import.saveButton()->isEnabled());
    QVERIFY(import.browseButton()->isVisible());

    import.readFile(u"Ada\n\nBola"_s);
    QCOMPARE(import.saveButton()->text(), u"Import 2 Names"_s);
    QCOMPARE(import.preview()->rowCount(), 2);
    QCOMPARE(import.preview()->item(1, 0)->text(), u"Bola"_s);
    QCOMPARE(import.skippedList()->text(), u"1 row(s) will be left out:\n• Row 2: no name"_s);
    QVERIFY(!import.browseButton()->isVisible());

    // A sheet of nothing but rows left out still shows why, and sends nothing.
    import.readFile(u"\n"_s);
    QVERIFY(!import.saveButton()->isEnabled());
    QVERIFY(import.skippedList()->isVisible());

    import.modal()->findChild<QPushButton *>(u"clearImport"_s)->click();
    QCOMPARE(import.m_read, 0);
    QVERIFY(import.browseButton()->isVisible());
    QVERIFY(!import.skippedList()->isVisible());
}

void TestSheetImportDialog::rowsTheScreenRefusesAreNotSent()
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    LinesImport import(&window);
    QSignalSpy sent(&import, &FormDialog::submitted);
    import.open();
    import.readFile(u"Ada\nbola"_s);
    import.saveButton()->click();
    QCOMPARE(sent.size(), 0);
    QCOMPARE(import.error(), u"1 name(s) in lower case."_s);
    QCOMPARE(import.preview()->rowCount(), 2);

    import.readFile(u"Ada\nBola"_s);
    import.saveButton()->click();
    QCOMPARE(sent.size(), 1);
}

void TestSheetImportDialog::refusalListsEachLine()
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    LinesImport import(&window);
    import.open();
    import.readFile(u"Ada\nBola"_s);
    ApiReply reply;
    reply.status = 409;
    reply.data = QJsonObject { { u"message"_s, u"2 rows were refused."_s },
                               { u"errors"_s, QJsonArray { u"Row 1: taken"_s, u"Row 2: <b>taken</b>"_s } } };
    import.showRefusal(ApiFailure { u"HTTP 409"_s, FailureKind::BadRequest, reply }, u"Import failed."_s);
    QCOMPARE(import.error(), u"2 rows were refused."_s);
    QCOMPARE(import.refusalList()->text(), u"• Row 1: taken\n• Row 2: <b>taken</b>"_s);
    QCOMPARE(import.refusalList()->textFormat(), Qt::PlainText);
    QCOMPARE(import.preview()->rowCount(), 2);

    import.showRefusal(ApiFailure { u"HTTP 500"_s, FailureKind::BadResponse, std::nullopt },
                       u"Import failed."_s);
    QVERIFY(import.refusalList()->text().isEmpty());
}

QTEST_MAIN(TestSheetImportDialog)
#include "tst_sheetimportdialog.moc"
