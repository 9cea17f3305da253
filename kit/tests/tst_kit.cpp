/*
 * Drives the shared widgets with simulated clicks and keys and checks what a user would then see:
 * texts, positions, enabled states and emitted signals. A test builds its own widgets on the
 * stack, sets their state, usually shows them and waits for the window to be exposed, then looks
 * inside through Qt's object tree by type, object name or accessible name. Those names and the
 * order of child widgets are therefore part of what the tests rely on. Layout and deletion happen
 * later in the event loop, so checks on them use the QTRY macros or process events first. The
 * shadow test compares pixels of two pictures instead.
 */
#include "kit/errorbanner.h"
#include "kit/messagebox.h"
#include "kit/modaldialog.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/paginationbar.h"
#include "kit/softshadow.h"
#include "kit/unsavedwork.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Matches the accessible name first, which also finds hidden buttons, and otherwise the text. It
// returns null when nothing fits, and the callers use the result at once, so pass only a title the
// bar is known to have.
QToolButton *buttonNamed(const PaginationBar &bar, const QString &title)
{
    for (QToolButton *button : bar.findChildren<QToolButton *>()) {
        // Text counts only on a visible button, so a hidden one still carrying an old number is
        // never the one clicked.
        if (button->accessibleName() == title || (button->isVisible() && button->text() == title))
            return button;
    }
    return nullptr;
}

// Tells page numbers from arrows by the accessible name: a tool button without one counts as a
// page number. Giving the number buttons accessible names would empty this list.
QStringList pageListTexts(const PaginationBar &bar)
{
    // Page numbers and u"..."_s in the order they are laid out.
    QList<QWidget *> items;
    for (QWidget *widget : bar.findChildren<QWidget *>()) {
        const auto *button = qobject_cast<QToolButton *>(widget);
        const auto *label = qobject_cast<QLabel *>(widget);
        // A label is taken only when its whole text is the gap mark, which keeps the "x to y of z"
        // summary out.
        if (widget->isVisible()
            && ((button && button->accessibleName().isEmpty()) || (label && label->text() == u"..."_s)))
            items.append(widget);
    }
    // findChildren follows the object tree, not the screen, hence the sort. x() is relative to the
    // parent, so the order holds only while all these items share one parent.
    std::sort(items.begin(), items.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    QStringList texts;
    for (QWidget *widget : items) {
        const auto *button = qobject_cast<QToolButton *>(widget);
        // Whatever is not a tool button got in as a label, so the second cast cannot give null.
        texts.append(button ? button->text() : qobject_cast<QLabel *>(widget)->text());
    }
    return texts;
}

} // namespace

// QtTest runs each private slot as a test, in the order declared. A slot ending in _data is not a
// test itself but supplies the rows for the one with the same name.
class TestKit final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paginationBarWithNothingToShow();
    void paginationBarOnTheLastPage();
    void paginationBarPageNumbersAndClicks();
    void choosingRowsGoesBackToPageOne();
    void errorBannerTakesNoSpaceWhenEmpty();
    void offlineNoticeWording();
    void modalDialogClosesFromBackdropOnly();
    void messageBoxIsWideEnoughForItsTitle();
    void discardQuestionLeavesOnlyOnDiscard();
    void pageHeaderShowsServerTextAsWritten();
    void pageHeaderActionsNeverRunOffTheEdge();
    void pageHeaderSettlesAtEveryWidth();
    void softShadowStretchedMatchesOneDrawnWhole_data();
    void softShadowStretchedMatchesOneDrawnWhole();
};

void TestKit::paginationBarWithNothingToShow()
{
    PaginationBar bar;
    // The arguments are the page, the total number of rows and the rows per page. With no rows the
    // bar still offers page 1, and its range starts at 0 rather than 1.
    bar.setState(1, 0, 10);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    // findChild returns the first label it meets, so the summary has to come before any gap label
    // in the object tree.
    QVERIFY(bar.findChild<QLabel *>()->text().contains(u"<b>0</b> to <b>0</b> of <b>0</b>"_s));
    QCOMPARE(pageListTexts(bar), QStringList { u"1"_s });
    for (const QString &arrow : { u"First Page"_s, u"Previous Page"_s, u"Next Page"_s, u"Last Page"_s })
        QVERIFY2(!buttonNamed(bar, arrow)->isEnabled(), qPrintable(arrow));
    // No page sizes were offered, so the chooser exists but stays hidden.
    QVERIFY(!bar.findChild<QComboBox *>()->isVisible());
}

void TestKit::paginationBarOnTheLastPage()
{
    PaginationBar bar;
    // Page 3 at 10 rows a page starts at row 2 * 10 + 1 = 21 and would end at 30, but the total
    // cuts it to 25.
    bar.setState(3, 25, 10);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    QVERIFY(bar.findChild<QLabel *>()->text().contains(u"<b>21</b> to <b>25</b> of <b>25</b>"_s));
    QVERIFY(buttonNamed(bar, u"First Page"_s)->isEnabled());
    QVERIFY(buttonNamed(bar, u"Previous Page"_s)->isEnabled());
    QVERIFY(!buttonNamed(bar, u"Next Page"_s)->isEnabled());
    QVERIFY(!buttonNamed(bar, u"Last Page"_s)->isEnabled());
}

void TestKit::paginationBarPageNumbersAndClicks()
{
    PaginationBar bar;
    QSignalSpy pages(&bar, &PaginationBar::pageChanged);
    // Like a screen: the bar is told the new page after every click.
    connect(&bar, &PaginationBar::pageChanged, &bar, [&bar](int page) { bar.setState(page, 120, 10); });
    // 120 rows at 10 a page make 12 pages. Page 6 shows itself, a neighbour on each side and the
    // first and last page, with a gap mark where numbers are skipped.
    bar.setState(6, 120, 10);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(pageListTexts(bar),
             (QStringList { u"1"_s, u"..."_s, u"5"_s, u"6"_s, u"7"_s, u"..."_s, u"12"_s }));

    QTest::mouseClick(buttonNamed(bar, u"7"_s), Qt::LeftButton);
    // takeFirst removes the signal it reads, so the next check sees the signal of the next click
    // and not this one.
    QCOMPARE(pages.takeFirst().at(0).toInt(), 7);
    QTest::mouseClick(buttonNamed(bar, u"Last Page"_s), Qt::LeftButton);
    QCOMPARE(pages.takeFirst().at(0).toInt(), 12);
    // Lets the layout place the buttons for page 12 before their x positions are read for sorting.
    QCoreApplication::processEvents();
    QCOMPARE(pageListTexts(bar), (QStringList { u"1"_s, u"..."_s, u"9"_s, u"10"_s, u"11"_s, u"12"_s }));
    // Gives 11 only because the connection above has already told the bar it is on page 12.
    QTest::mouseClick(buttonNamed(bar, u"Previous Page"_s), Qt::LeftButton);
    QCOMPARE(pages.takeFirst().at(0).toInt(), 11);
}

void TestKit::choosingRowsGoesBackToPageOne()
{
    PaginationBar bar;
    bar.setPageSizeOptions({ 10, 25, 50, 100 });
    bar.setState(4, 90, 10);
    // One list fed by both signals records their order relative to each other, which two separate
    // spies would not show.
    QList<QString> order;
    connect(&bar, &PaginationBar::pageSizeChanged, &bar,
            [&order](int size) { order.append(u"size "_s + QString::number(size)); });
    connect(&bar, &PaginationBar::pageChanged, &bar,
            [&order](int page) { order.append(u"page "_s + QString::number(page)); });
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    auto *chooser = bar.findChild<QComboBox *>();
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->currentText(), u"10"_s);
    chooser->setFocus();
    // On a closed combo box the Down key picks the next entry without opening the list, so 10
    // becomes 25.
    QTest::keyClick(chooser, Qt::Key_Down); // 25

    // The size must come first: a listener that loads rows on pageChanged then already knows the
    // new size. Page 4 of 90 rows at 10 a page would be the last page at 25, yet the bar still
    // returns to page 1.
    QCOMPARE(order, (QList<QString> { u"size 25"_s, u"page 1"_s }));
}

void TestKit::errorBannerTakesNoSpaceWhenEmpty()
{
    QWidget screen;
    auto *layout = new QVBoxLayout(&screen);
    // The banner and the label are made without a parent; adding them to the screen's layout makes
    // them its children, and it deletes them.
    auto *banner = new ErrorBanner;
    auto *content = new QLabel(u"rows"_s);
    layout->addWidget(banner);
    layout->addWidget(content);
    screen.resize(400, 300);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // The starting position is measured while the banner has no message. Both later checks are
    // relative to it, so margins and spacing of the style don't matter.
    const int topWithoutBanner = content->y();

    banner->setMessage(u"Could not load sessions."_s);
    // The label moves only when the layout runs again in the event loop, so this waits instead of
    // checking once.
    QTRY_VERIFY(content->y() > topWithoutBanner);
    QVERIFY(banner->isVisible());

    banner->setMessage({});
    QTRY_COMPARE(content->y(), topWithoutBanner);
    QVERIFY(!banner->isVisible());
}

void TestKit::offlineNoticeWording()
{
    QCOMPARE(offlineNoticeText(std::nullopt),
             u"You're offline. Showing data saved earlier; changes sync when you're back online."_s);
    // The time is in UTC while the notice shows local time. The expected text is built with the
    // same locale call, so the test passes in any time zone or language.
    const QDateTime cachedAt = QDateTime::fromString(u"2025-03-01T09:15:02.123Z"_s, Qt::ISODateWithMs);
    const QString withTime = offlineNoticeText(cachedAt);
    QVERIFY(withTime.startsWith(u"You're offline. Showing data saved at "_s));
    QVERIFY(withTime.contains(QLocale().toString(cachedAt.toLocalTime(), QLocale::ShortFormat)));
    QVERIFY(withTime.endsWith(u"; changes sync when you're back online."_s));

    OfflineNotice notice;
    notice.showFor(false);
    // isHidden reads the widget's own flag, so no window needs to be exposed first.
    QVERIFY(notice.isHidden());
    notice.showFor(true);
    QVERIFY(!notice.isHidden());
    QCOMPARE(notice.text(), offlineNoticeText(std::nullopt));
}

void TestKit::modalDialogClosesFromBackdropOnly()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *behind = new QPushButton(u"Behind"_s);
    layout->addWidget(behind);
    window.resize(1024, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The dialog is given a button inside the window, not the window, and must still cover all of
    // it. It is declared after the window and so destroyed first; the other way round, a parent
    // window would try to delete an object on the stack.
    ModalDialog dialog(behind, u"Create Session"_s);
    auto *field = new QLineEdit;
    dialog.setBody(field);
    QSignalSpy closeRequests(&dialog, &ModalDialog::closeRequested);
    dialog.open();
    QVERIFY(dialog.isOpen());
    QVERIFY2(!behind->isEnabled(), "what lies behind takes no input while the dialog is up");
    QCOMPARE(dialog.geometry(), window.rect());

    // The click goes to the dialog itself, at a point over the panel, so the dialog has to tell
    // panel from backdrop by position.
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, dialog.panel()->geometry().center());
    QCOMPARE(closeRequests.size(), 0);
    // A point near the corner lies outside the panel, on the backdrop. The spy is not cleared, so
    // the counts add up.
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(closeRequests.size(), 1);
    // Escape is sent to the field that would have the focus and must reach the dialog from there.
    // So a key asks for closing too, whatever the test's name says.
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(closeRequests.size(), 2);

    // Nothing here answers closeRequested, so the test hides the dialog itself; hiding must give
    // the window its input back.
    dialog.hide();
    QVERIFY(behind->isEnabled());
}

void TestKit::softShadowStretchedMatchesOneDrawnWhole_data()
{
    QTest::addColumn<QSize>("card");
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::newRow("sign-in card") << QSize(500, 560) << 1.0;
    QTest::newRow("sign-in card, high density") << QSize(500, 560) << 2.0;
    // A card 30 wide is narrower than the blur of 40 on one side, so the pieces drawn for its left
    // and right edges would meet in the middle.
    QTest::newRow("narrower than its corners") << QSize(30, 200) << 1.0;
}

// Draws the same shadow twice, with paint() onto an empty image and with render() in one piece,
// and compares the alpha of each pixel.
void TestKit::softShadowStretchedMatchesOneDrawnWhole()
{
    QFETCH(QSize, card);
    QFETCH(qreal, devicePixelRatio);
    constexpr int blur = 40;
    const QPoint offset(0, 12);
    SoftShadow shadow(QColor(79, 70, 229, 40), blur, offset, 20);

    // Painted where a card at (blur, blur) would cast it, less the offset, so it lines up with the whole one.
    QImage painted((card + QSize(2 * blur, 2 * blur)) * devicePixelRatio,
                   QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so the painter works in logical units. The 500 by 560 card with its
    // margins takes 580 by 640 units, which at ratio 2 is 1160 by 1280 pixels.
    painted.setDevicePixelRatio(devicePixelRatio);
    painted.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&painted);
        shadow.paint(painter, QRect(QPoint(blur, blur) - offset, card), devicePixelRatio);
    }
    const QImage whole = shadow.render(card, devicePixelRatio).toImage().convertToFormat(painted.format());
    // Must hold before the loops below, which use the size of one image to index both.
    QCOMPARE(whole.size(), painted.size());

    // The largest difference found, on a scale of 0 to 255. A difference of 1 is accepted as
    // rounding.
    int worst = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x)
            worst = std::max(worst, std::abs(qAlpha(whole.pixel(x, y)) - qAlpha(painted.pixel(x, y))));
    }
    QVERIFY2(worst <= 1, qPrintable(u"alpha differs by up to %1"_s.arg(worst)));
    // Not a blank picture on both sides: darkest under the card's edge, nothing at the blur's reach.
    const int middle = whole.width() / 2;
    // Row 40 at ratio 1, or row 80 at ratio 2, is where the card's top edge falls in the picture.
    QVERIFY(qAlpha(whole.pixel(middle, int(blur * devicePixelRatio))) > 0);
    QCOMPARE(qAlpha(whole.pixel(middle, 0)), 0);
}

void TestKit::messageBoxIsWideEnoughForItsTitle()
{
    const QString title = u"Academic Sessions, Terms & Sections"_s;
    // The control: an ordinary box with the same title and text. Were it already wide enough, the
    // check on the other box would prove nothing.
    std::unique_ptr<QMessageBox> plain(
        new QMessageBox(QMessageBox::Warning, title, u"Refused."_s, QMessageBox::Ok));
    std::unique_ptr<QMessageBox> box(
        MessageBox::make(QMessageBox::Warning, title, u"Refused."_s, QMessageBox::Ok, nullptr));
    plain->show();
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // Measured with the box's own font, since the width a title needs depends on it.
    const int needed = MessageBox::widthForTitle(title, box->font());
    QVERIFY2(plain->width() < needed, "a short text alone gives a box too narrow for this title");
    QVERIFY2(box->width() >= needed, qPrintable(u"%1 < %2"_s.arg(box->width()).arg(needed)));
    QCOMPARE(box->textFormat(), Qt::PlainText);
}

// The question is asked only when something would be lost, and only Discard lets the screen go.
void TestKit::discardQuestionLeavesOnlyOnDiscard()
{
    QWidget screen;
    screen.resize(800, 600);
    screen.show();
    const DiscardQuestion question { u"Unsaved marks"_s, u"The marks have not been saved. Discard them?"_s,
                                     u"discardMarksQuestion"_s };
    // Counts how often the screen was allowed to go: 1 after the clean case, still 1 after Cancel,
    // 2 after Discard.
    int left = 0;
    const auto leave = [&left] { ++left; };
    askToDiscard(&screen, false, question, leave);
    QCOMPARE(left, 1);
    QVERIFY(!screen.findChild<QMessageBox *>());

    // Cancel has to come first, because the expected counts below build on each other.
    for (const QMessageBox::StandardButton answer : { QMessageBox::Cancel, QMessageBox::Discard }) {
        // Not exec(): the call returns with the box up.
        askToDiscard(&screen, true, question, leave);
        auto *box = screen.findChild<QMessageBox *>(u"discardMarksQuestion"_s);
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), question.title);
        QCOMPARE(box->text(), question.text);
        // Enter presses the default button, so a hasty key press keeps the work.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
        box->button(answer)->click();
        QCOMPARE(left, answer == QMessageBox::Discard ? 2 : 1);
        // The old box may be deleted only later. Without this wait the next round could find it
        // under the same object name and click a box already answered.
        QTRY_VERIFY(!screen.findChild<QMessageBox *>());
    }
}

// A title or subtitle may name a record from the server (a subject, a class): it is never markup.
void TestKit::pageHeaderShowsServerTextAsWritten()
{
    PageHeader header(u"★"_s, u"Score Sheet"_s, u"<b>JSS 1</b> A"_s);
    header.setTitle(u"<img src=\"file:///x\">Maths"_s);
    auto *title = header.findChild<QLabel *>(u"pageTitle"_s);
    auto *subtitle = header.findChild<QLabel *>(u"pageSubtitle"_s);
    QCOMPARE(title->text(), u"<img src=\"file:///x\">Maths"_s);
    // text() returns the raw string in either format, so the format is checked too. A QLabel left
    // to guess would treat this title as markup and try to show the image.
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(subtitle->textFormat(), Qt::PlainText);
}

// A screen with many actions at 1366 px, or at 150 % scale: the actions move under the title
// rather than past the header's edge, and come back beside it when the window is wide again.
void TestKit::pageHeaderActionsNeverRunOffTheEdge()
{
    PageHeader header(u"★"_s, u"Student Directory"_s, u"Comprehensive student profiles and placements"_s);
    QList<QPushButton *> actions;
    for (const QString &text : { u"Export XLSX"_s, u"Bulk Upload"_s, u"Promote / Demote"_s, u"Graduate"_s,
                                 u"Enroll New Student"_s }) {
        actions.append(new QPushButton(text));
        header.addAction(actions.last());
    }
    // Wide enough for the title and all five actions side by side, which gives a known starting
    // point.
    header.resize(2400, 120);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    QVERIFY(!header.actionsBelowTitle());

    header.resize(700, 120);
    QTRY_VERIFY(header.actionsBelowTitle());
    // Moving the actions makes the header need more height. Once the layout says so, the test
    // applies that height itself, since no page around the header does.
    QTRY_VERIFY(header.layout()->sizeHint().height() > 100);
    header.resize(header.width(), header.layout()->sizeHint().height());
    QTRY_VERIFY(actions.last()->geometry().right() < header.width());
    // Mapped to the header because geometry() is relative to the button's direct parent, which may
    // be a container. The point lies just past the last pixel, so being equal to the header's
    // width still fits.
    const QPoint lastCorner = actions.last()->mapTo(&header, QPoint(actions.last()->width(), 0));
    QVERIFY2(lastCorner.x() <= header.width(), "the last action is cut off at the edge");

    header.resize(2400, 120);
    QTRY_VERIFY(!header.actionsBelowTitle());
}

// In a scrolling page, a header whose actions beside the title need a little more than it guessed
// must settle on one place for them, not move them back and forth as each move resizes the page.
void TestKit::pageHeaderSettlesAtEveryWidth()
{
    QStackedWidget stack;
    auto *other = new QWidget;
    stack.addWidget(other);
    auto *shell = new PageShell;
    auto *header
        = new PageHeader(u"★"_s, u"School Fees & Payments"_s, u"Collections, schedules and receipts"_s);
    header->setBadge(u"2025/2026 • Second Term"_s);
    for (const QString &text : { u"Verify Payment"_s, u"New Fee Schedule"_s, u"Refresh"_s })
        header->addAction(new QPushButton(text));
    shell->addWidget(header);
    stack.addWidget(shell);
    stack.resize(1200, 400);
    stack.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stack));
    // Goes through each width from 1100 down to 480, because moving back and forth may show only
    // in a band a few pixels wide.
    for (int width = 1100; width >= 480; width -= 1) {
        // Made current at this width, as a tab opened in a narrow window is.
        stack.setCurrentWidget(other);
        stack.resize(width, 400);
        QCoreApplication::processEvents();
        stack.setCurrentWidget(shell);
        // The header gets this one pass of events to settle at the new width before its last
        // button is measured.
        QCoreApplication::processEvents();
        const QWidget *last = header->findChildren<QPushButton *>().last();
        const QPoint corner = last->mapTo(header, QPoint(last->width(), 0));
        QVERIFY2(corner.x() <= header->width(), qPrintable(u"cut off at %1 px"_s.arg(width)));
    }
}

// Creates a full QApplication, which widgets need. The moc file is included below because the
// class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestKit)
#include "tst_kit.moc"
