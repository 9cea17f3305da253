#include "kit/formdialog.h"
#include "kit/modaldialog.h"
#include "kit/writenotice.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A form as a screen writes one: a field and its check, nothing else.
class NameForm final : public FormDialog
{
public:
    explicit NameForm(QWidget *host)
        : FormDialog(host, u"Add Name"_s, u"Save Name"_s)
        , m_name(new QLineEdit(body()))
    {
        submitOnReturn(m_name);
        fields()->addWidget(m_name);
    }

    QLineEdit *field() const { return m_name; }

private:
    QString problem() override
    {
        return m_name->text().trimmed().isEmpty() ? u"Enter the name."_s : QString();
    }
    void clearFields() override { m_name->clear(); }

    QLineEdit *m_name;
};

QLabel *problemLine(const FormDialog &form)
{
    return form.modal()->findChild<QLabel *>(u"fieldProblem"_s);
}

} // namespace

class TestFormDialog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void checkStopsABadFormAndPassesAGoodOne();
    void savingIgnoresAnotherSave();
    void refusalIsShownAsPlainTextAndClearedOnOpen();
    void closeAndClearEmptiesTheFields();
    void writeNoticeSaysWhereTheChangeIs();

private:
    std::unique_ptr<QWidget> m_window;
};

void TestFormDialog::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 700);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestFormDialog::cleanup()
{
    m_window.reset();
}

void TestFormDialog::checkStopsABadFormAndPassesAGoodOne()
{
    NameForm form(m_window.get());
    QSignalSpy submitted(&form, &FormDialog::submitted);
    form.open();
    QVERIFY(form.isOpen());
    QTRY_VERIFY(form.field()->hasFocus());

    form.saveButton()->click();
    QCOMPARE(submitted.size(), 0);
    QCOMPARE(form.error(), u"Enter the name."_s);

    QTest::keyClicks(form.field(), u"Ada"_s);
    QTest::keyClick(form.field(), Qt::Key_Return);
    QCOMPARE(submitted.size(), 1);
    QCOMPARE(form.error(), QString());
    QVERIFY(form.isOpen());
}

void TestFormDialog::savingIgnoresAnotherSave()
{
    NameForm form(m_window.get());
    QSignalSpy submitted(&form, &FormDialog::submitted);
    form.open();
    form.field()->setText(u"Ada"_s);
    form.setSaving(true);
    QVERIFY(form.isSaving());
    QTest::keyClick(form.field(), Qt::Key_Return);
    QCOMPARE(submitted.size(), 0);
    form.setSaving(false);
    QCOMPARE(form.saveButton()->text(), u"Save Name"_s);
    form.saveButton()->click();
    QCOMPARE(submitted.size(), 1);
}

void TestFormDialog::refusalIsShownAsPlainTextAndClearedOnOpen()
{
    NameForm form(m_window.get());
    form.open();
    form.showError(u"<b>Name</b> taken"_s);
    QCOMPARE(problemLine(form)->textFormat(), Qt::PlainText);
    QCOMPARE(problemLine(form)->text(), u"<b>Name</b> taken"_s);
    form.modal()->hide();
    form.open();
    QCOMPARE(form.error(), QString());
}

void TestFormDialog::closeAndClearEmptiesTheFields()
{
    NameForm form(m_window.get());
    form.open();
    form.field()->setText(u"Ada"_s);
    form.showError(u"Could not save."_s);
    form.closeAndClear();
    QVERIFY(!form.isOpen());
    QCOMPARE(form.field()->text(), QString());
    QCOMPARE(form.error(), QString());
}

void TestFormDialog::writeNoticeSaysWhereTheChangeIs()
{
    WriteNotice notice(m_window.get());
    QVERIFY(notice.isHidden());
    notice.showQueued();
    QVERIFY(notice.isQueuedShown());
    QVERIFY(notice.text().contains(u"on this computer"_s));
    QVERIFY(notice.text().contains(u"when the connection returns"_s));

    notice.showSent(u"3 students admitted."_s);
    QVERIFY(!notice.isQueuedShown());
    QVERIFY(notice.isVisible());
    QCOMPARE(notice.text(), u"3 students admitted."_s);

    notice.findChild<QToolButton *>(u"closeNotice"_s)->click();
    QVERIFY(notice.isHidden());
}

QTEST_MAIN(TestFormDialog)
#include "tst_formdialog.moc"
