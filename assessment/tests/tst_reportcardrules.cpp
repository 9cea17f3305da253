// Report cards: ordinals, the position cell, the order of a class's cards, the class groups, the
// third CA column, server text escaped, the logo drawn from the document, the comments a role may
// write, and a class printed one card per page.
#include "assessment/reportcards/reportcardprint.h"
#include "assessment/reportcards/reportcardrules.h"

#include <QApplication>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;
using namespace ReportCardRules;

namespace {

// The tests build result records in memory, hand them to the rule and print functions, and check
// either the returned value or the text a reader would see. The two builders below supply the
// records, and plain turns generated HTML back into visible text, so a check can tell markup from
// words. The printing test goes further and counts the pages of a PDF written to a temporary
// folder. No state is shared between the tests, so each can be run alone and in any order.
QJsonObject result(const QString &name, const QJsonValue &position, const QString &ranking = u"position"_s,
                   const QJsonArray &subjects = {})
{
    // Several tests lean on these fixed values. The 40 students supply the "of 40" in the position
    // text. The average 66.25 lies exactly halfway between 66.2 and 66.3 and is exact in binary,
    // so the one-decimal text shows which way a half is rounded.
    return {
        { u"resultId"_s, QString(u"r-"_s + name) },
        { u"resultReference"_s, u"RES/1"_s },
        { u"studentInfo"_s, QJsonObject { { u"name"_s, name }, { u"registrationNumber"_s, u"REG/1"_s } } },
        { u"classInfo"_s,
          QJsonObject { { u"code"_s, u"JSS 1"_s }, { u"subclass"_s, u"A"_s }, { u"totalStudents"_s, 40 } } },
        { u"session"_s, QJsonObject { { u"session"_s, u"2025/2026"_s } } },
        { u"term"_s, QJsonObject { { u"term"_s, u"2nd"_s } } },
        { u"academicInfo"_s,
          QJsonObject { { u"average"_s, 66.25 },
                        { u"totalMarks"_s, 530 },
                        { u"position"_s, position },
                        { u"rankingMethod"_s, ranking } } },
        { u"subjects"_s, subjects },
        { u"teacherFeedback"_s, u""_s },
        { u"headTeacherComment"_s, u"Keep it up"_s }
    };
}

// The third CA is a QJsonValue so that a caller can tell a mark of 0 from no mark: QJsonValue() is
// null, while 0 is a number. The total of 67 is 15 + 12 + 40 and leaves the third CA out, whatever
// is passed.
QJsonObject subject(const QString &name, const QJsonValue &thirdCa)
{
    return { { u"subject"_s, name }, { u"firstCA"_s, 15 }, { u"secondCA"_s, 12 }, { u"thirdCA"_s, thirdCa },
             { u"exam"_s, 40 },      { u"total"_s, 67 },   { u"grade"_s, u"B"_s } };
}

// Parsing the HTML drops real tags and decodes entities. An escaped "&lt;b&gt;" therefore comes
// back as the characters <b>, while a tag that was not escaped vanishes from the text.
QString plain(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace

// Qt Test runs the private slots as tests. The slot ending in _data is not a test itself: it
// supplies the rows for the slot that shares its name.
class TestReportCardRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classesGroupByClassSessionAndTerm();
    void logoIsDrawnOnlyWhenThereIsOne();
    void ordinalsTakeTheirSuffix_data();
    void ordinalsTakeTheirSuffix();
    void positionShowsOnlyWhenRankedByPosition();
    void cardsOrderByPositionThenName();
    void thirdCaColumnOnlyWhenASubjectHasOne();
    void serverTextIsEscaped();
    void commentsFollowTheRole();
    void classOfFortyPrintsFortyPages();
};

void TestReportCardRules::ordinalsTakeTheirSuffix_data()
{
    // The column names and types here must match the QFETCH calls in the test, which look values
    // up by name at run time.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    // The last digit picks the suffix unless the last two digits are 11, 12 or 13. So 21 and 101
    // take "st" from their final 1, while 11 and 111 take "th". The rows above 100 catch a rule
    // that excepts 11 to 13 themselves but forgets 111 and 112.
    for (const auto &[position, text] : QList<std::pair<int, QString>> { { 1, u"1st"_s },
                                                                         { 2, u"2nd"_s },
                                                                         { 3, u"3rd"_s },
                                                                         { 4, u"4th"_s },
                                                                         { 11, u"11th"_s },
                                                                         { 12, u"12th"_s },
                                                                         { 13, u"13th"_s },
                                                                         { 21, u"21st"_s },
                                                                         { 22, u"22nd"_s },
                                                                         { 23, u"23rd"_s },
                                                                         { 101, u"101st"_s },
                                                                         { 111, u"111th"_s },
                                                                         { 112, u"112th"_s } })
        QTest::addRow("%d", position) << position << text;
}

void TestReportCardRules::ordinalsTakeTheirSuffix()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    QCOMPARE(ordinal(position), text);
}

void TestReportCardRules::positionShowsOnlyWhenRankedByPosition()
{
    // The text joins the position with the class size from the record: 3 and 40 give "3rd of 40".
    QCOMPARE(positionText(result(u"A"_s, 3)), std::optional<QString>(u"3rd of 40"_s));
    // The same position gives no text when the ranking method is another one, so the method is
    // looked at as well as the number.
    QCOMPARE(positionText(result(u"A"_s, 3, u"average"_s)), std::nullopt);
    // Zero stands for no position, just as null does in the next check. Neither may come out as
    // "0th of 40".
    QCOMPARE(positionText(result(u"A"_s, 0)), std::nullopt);
    QCOMPARE(positionText(result(u"A"_s, QJsonValue())), std::nullopt);
}

void TestReportCardRules::cardsOrderByPositionThenName()
{
    // Zara comes before Ade in the input although both are second, so a sort that merely kept the
    // input order for ties would fail. Nobody has a null position, which would read as 0 and sort
    // first if it were not treated apart.
    const QJsonArray ordered = inCardOrder({ result(u"Zara"_s, 2), result(u"Nobody"_s, QJsonValue()),
                                             result(u"Ade"_s, 2), result(u"Top"_s, 1) });
    QStringList names;
    for (const QJsonValue &card : ordered)
        names.append(card[u"studentInfo"_s][u"name"_s].toString());
    QCOMPARE(names, (QStringList { u"Top"_s, u"Ade"_s, u"Zara"_s, u"Nobody"_s }));
}

void TestReportCardRules::thirdCaColumnOnlyWhenASubjectHasOne()
{
    // The one subject has a null third CA. The rule and the rendered card are both checked,
    // because the card must leave the column out when the rule says no.
    const QJsonObject without = result(u"A"_s, 1, u"position"_s, { subject(u"Maths"_s, QJsonValue()) });
    QVERIFY(!hasThirdCa(without));
    QVERIFY(!plain(cardHtml(without, u"School"_s, false)).contains(u"3rd CA"_s));
    // One subject with a mark is enough to bring in the column for the whole card, and the
    // subjects without one then need a filler in their cell.
    const QJsonObject with
        = result(u"A"_s, 1, u"position"_s, { subject(u"Maths"_s, 0), subject(u"English"_s, QJsonValue()) });
    QVERIFY(hasThirdCa(with)); // 0 counts
    const QString text = plain(cardHtml(with, u"School"_s, false));
    QVERIFY(text.contains(u"3rd CA"_s));
    QVERIFY(text.contains(u"—"_s)); // English has none
}

void TestReportCardRules::serverTextIsEscaped()
{
    // Markup is planted in the student's name, the subject, the teacher's comment and the school's
    // name, since each reaches the HTML as a separate piece of text and each has to be escaped.
    QJsonObject hostile = result(u"<img src=\"file:///etc/passwd\"><b>Eve</b>"_s, 1, u"position"_s,
                                 { subject(u"<a href=\"x\">Maths</a>"_s, QJsonValue()) });
    hostile.insert(u"teacherFeedback"_s, u"<script>alert(1)</script>"_s);
    const QString html = cardHtml(hostile, u"<i>School & Co</i>"_s, false);
    // These look for the planted tags and not for tags in general, because the card's own layout
    // is HTML too.
    QVERIFY(!html.contains(u"<img src=\"file"_s));
    QVERIFY(!html.contains(u"<script>"_s));
    QVERIFY(!html.contains(u"<a href"_s));
    const QString text = plain(html);
    QVERIFY(text.contains(u"<b>Eve</b>"_s)); // shown as written, not as markup
    // The school's name is printed in capitals, and the letters of its tag are raised with it. The
    // ampersand must come back as one character, not as the letters of an entity.
    QVERIFY(text.contains(u"<I>SCHOOL & CO</I>"_s));
    QVERIFY(text.contains(u"3rd of 40"_s) || text.contains(u"1st of 40"_s));
    QVERIFY(text.contains(u"66.3%"_s)); // the average rounded half away from zero
}

void TestReportCardRules::commentsFollowTheRole()
{
    QVERIFY(writesEveryComment(u"Exam-Officer"_s));
    QVERIFY(!writesEveryComment(u"teacher"_s));
    // The arguments are the result id, the teacher's comment and the head's comment. One passed as
    // nullopt is left out of the payload altogether, not sent as empty text.
    const WriteDescriptor teacher = commentsWrite(u"r1"_s, u"  Good  "_s, std::nullopt);
    QCOMPARE(teacher.path, u"/result/r1/primary-details"_s);
    // Comparing the whole object proves that no headTeacherComment key is sent. It also shows the
    // trimming: "  Good  " goes out as "Good".
    QCOMPARE(teacher.payload.toObject(), (QJsonObject { { u"teacherFeedback"_s, u"Good"_s } }));
    QVERIFY(commentsWrite(u"r1"_s, {}, u" Fine "_s).payload[u"headTeacherComment"_s] == u"Fine"_s);
}

void TestReportCardRules::classOfFortyPrintsFortyPages()
{
    QJsonArray results;
    // Counting from 1 gives each student a real position, 1 to 40, as 0 would mean no position.
    for (int i = 1; i <= 40; ++i)
        results.append(result(u"Student %1"_s.arg(i), i, u"position"_s,
                              { subject(u"Maths"_s, QJsonValue()), subject(u"English"_s, QJsonValue()) }));
    // Declared before the printer and the file so that it is destroyed after them, when nothing is
    // still using the PDF inside it.
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(u"class.pdf"_s));
    PrintHost::configure(printer);
    QVERIFY(PrintHost::printPages(ReportCardPrint::pages(results, u"Bench School"_s), printer));
    QFile pdf(folder.filePath(u"class.pdf"_s));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF pass through without
    // loss and the page markers can be searched for as text.
    const QString bytes = QString::fromLatin1(pdf.readAll());
    // The word boundary keeps the page tree out of the count: "/Type /Page" matches, but "/Type
    // /Pages" does not.
    QCOMPARE(bytes.count(QRegularExpression(u"/Type\\s*/Page\\b"_s)), 40);
}

void TestReportCardRules::classesGroupByClassSessionAndTerm()
{
    // This record differs from the first group's in its term alone, and otherArm below differs in
    // its subclass, so each shows that its own field splits a group.
    QJsonObject otherTerm = result(u"Ada"_s, 1);
    otherTerm.insert(u"term"_s, QJsonObject { { u"term"_s, u"3rd"_s } });
    QJsonObject otherArm = result(u"Chi"_s, 1);
    otherArm.insert(u"classInfo"_s, QJsonObject { { u"code"_s, u"JSS 1"_s }, { u"subclass"_s, u"B"_s } });
    // The input mixes the groups, so rows of one group have to be gathered from places that are
    // not next to each other. The expected group order is also the order in which the groups first
    // appear here.
    const QList<ClassGroup> groups = classGroups(
        { result(u"Zoe"_s, 2), otherTerm, result(u"Bola"_s, 1), otherArm, result(u"Ada"_s, QJsonValue()) });
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups.at(0).classLabel, u"JSS 1 A"_s);
    QCOMPARE(groups.at(0).term, u"2nd"_s);
    QCOMPARE(groups.at(1).term, u"3rd"_s);
    QCOMPARE(groups.at(2).classLabel, u"JSS 1 B"_s);
    // Within a group the rows follow the card order: Bola is first, Zoe second, and Ada, who has
    // no position, comes last although her name sorts first.
    QStringList names;
    for (const QJsonValue &row : groups.at(0).rows)
        names.append(row[u"studentInfo"_s][u"name"_s].toString());
    QCOMPARE(names, (QStringList { u"Bola"_s, u"Zoe"_s, u"Ada"_s }));
}

void TestReportCardRules::logoIsDrawnOnlyWhenThereIsOne()
{
    QImage logo(4, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QTextDocument with;
    ReportCardPrint::layOut(with, result(u"Ada"_s, 1), u"School"_s, logo);
    // Drawing takes two things: the HTML must name the picture, and the document must hold the
    // picture under that same name, which the next check reads back.
    QVERIFY(with.toHtml().contains(logoResource()));
    QCOMPARE(with.resource(QTextDocument::ImageResource, QUrl(logoResource())).value<QImage>(), logo);
    QTextDocument without;
    // A null image means no logo. The HTML must then not name the resource, as there would be
    // nothing in the document to draw for it.
    ReportCardPrint::layOut(without, result(u"Ada"_s, 1), u"School"_s, QImage());
    QVERIFY(!without.toHtml().contains(logoResource()));
}

// The macro makes the application object that fonts, text layout and printing need, then runs the
// slots. The moc file is included after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestReportCardRules)
#include "tst_reportcardrules.moc"
