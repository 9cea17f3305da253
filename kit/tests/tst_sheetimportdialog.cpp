// The spreadsheet import frame: the count on Save follows the rows that will be sent, the rows
// left out are listed, Clear brings the file chooser back, the screen's check of the rows keeps
// them from being sent, and a refusal lists the server's lines.
#include "core/apitypes.h"
#include "kit/modaldialog.h"
#include "kit/sheetimportdialog.h"
#include "kit/tests/linesimport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

// Works on the import frame alone, over a plain window. There is no server or queue, so refusals
// are handed to it directly and sending is seen only through the submitted signal.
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
    // The window is shown because the isVisible() checks below would be false for any child of a
    // hidden one.
    QWidget window;
    window.resize(1000, 700);
    window.show();
    // Declared after window, so it is destroyed first and never outlives its host.
    LinesImport import(&window);
    import.open();
    QCOMPARE(import.saveButton()->text(), u"Import 0 Names"_s);
    QVERIFY(!import.saveButton()->isEnabled());
    QVERIFY(import.browseButton()->isVisible());

    import.readFile(u"Ada\n\nBola"_s);
    // The text has three lines, and the empty one is left out. The preview closes the gap, so Bola
    // is at index 1, while the list of rows left out keeps the file's own numbering and names row
    // 2.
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
    // Clear has to undo all that reading did: the count, the hidden file chooser and the list of
    // rows left out.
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
    // The spy is attached before the first click and stays for both, so its size is a running
    // total: 0 after the refused rows, 1 after the corrected ones.
    QSignalSpy sent(&import, &FormDialog::submitted);
    import.open();
    import.readFile(u"Ada\nbola"_s);
    import.saveButton()->click();
    QCOMPARE(sent.size(), 0);
    QCOMPARE(import.error(), u"1 name(s) in lower case."_s);
    // A failed check leaves the rows on show, so the user can see which name is meant.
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
    // The second line carries tags to show that the server's text is listed as typed and not read
    // as markup.
    reply.data = QJsonObject { { u"message"_s, u"2 rows were refused."_s },
                               { u"errors"_s, QJsonArray { u"Row 1: taken"_s, u"Row 2: <b>taken</b>"_s } } };
    import.showRefusal(ApiFailure { u"HTTP 409"_s, FailureKind::BadRequest, reply }, u"Import failed."_s);
    QCOMPARE(import.error(), u"2 rows were refused."_s);
    QCOMPARE(import.refusalList()->text(), u"• Row 1: taken\n• Row 2: <b>taken</b>"_s);
    QCOMPARE(import.refusalList()->textFormat(), Qt::PlainText);
    QCOMPARE(import.preview()->rowCount(), 2);

    import.showRefusal(ApiFailure { u"HTTP 500"_s, FailureKind::BadResponse, std::nullopt },
                       u"Import failed."_s);
    // The second failure has no reply and so no lines. Those of the first must go, or they would
    // seem to belong to the new error.
    QVERIFY(import.refusalList()->text().isEmpty());
}

// Starts a QApplication, which the widgets in these cases need before any of them is made.
QTEST_MAIN(TestSheetImportDialog)
#include "tst_sheetimportdialog.moc"
