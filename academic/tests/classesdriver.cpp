/*
 * Works the page through its own widgets, found by object name, and keeps nothing between calls,
 * so each answer reflects the cards and dialogs as they are at that moment. The two save functions
 * open a dialog, fill it and press its button, then return without waiting. Their outcome is read
 * afterwards through settle, dialogError or the cards.
 */
#include "academic/tests/classesdriver.h"

#include "academic/classes/addclassdialog.h"
#include "academic/classes/bulkarmsdialog.h"
#include "academic/classes/classespage.h"
#include "academic/classes/editclassdialog.h"
#include "academic/classes/formmasterdialog.h"
#include "kit/cardgrid.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The order matters to dialogError, which reports the first open dialog in this list.
QList<FormDialog *> dialogs(const ClassesPage &page)
{
    return { page.addDialog(), page.bulkDialog(), page.editDialog(), page.formMasterDialog() };
}

QString labelText(const QWidget *card, const QString &name)
{
    // A card without the label gives an empty string, so cardTexts still returns one entry per
    // card and its indexes match the grid.
    const auto *label = card->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

} // namespace

namespace ClassesDriver {

bool settle(const ClassesPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000);
}

QStringList cardTitles(const ClassesPage &page)
{
    return cardTexts(page, u"cardTitle"_s);
}

QStringList cardTexts(const ClassesPage &page, const QString &label)
{
    QStringList texts;
    for (const QWidget *card : page.grid()->cards())
        texts.append(labelText(card, label));
    return texts;
}

QPushButton *cardButton(const ClassesPage &page, const QString &title, const QString &button)
{
    for (const QWidget *card : page.grid()->cards()) {
        // The search ends at the first card with this title; if that card lacks the button, the
        // result is null as well.
        if (labelText(card, u"cardTitle"_s) == title)
            return card->findChild<QPushButton *>(button);
    }
    return nullptr;
}

void saveClass(ClassesPage &page, const QString &code, const QString &subclass)
{
    page.addButton()->click();
    ModalDialog *modal = page.addDialog()->modal();
    modal->findChild<QLineEdit *>(u"classCode"_s)->setText(code);
    modal->findChild<QLineEdit *>(u"classArm"_s)->setText(subclass);
    modal->findChild<QPushButton *>(u"saveClassArm"_s)->click();
}

void saveBulk(ClassesPage &page, const QString &level, const QString &arms)
{
    page.bulkButton()->click();
    ModalDialog *modal = page.bulkDialog()->modal();
    modal->findChild<QLineEdit *>(u"bulkLevel"_s)->setText(level);
    QLineEdit *names = modal->findChild<QLineEdit *>(u"bulkArmNames"_s);
    // setText would not emit textEdited, so the names are typed as keys into an emptied field.
    names->clear();
    QTest::keyClicks(names, arms);
    modal->findChild<QPushButton *>(u"generateArms"_s)->click();
}

QString dialogError(const ClassesPage &page)
{
    for (FormDialog *dialog : dialogs(page)) {
        if (dialog->isOpen())
            return dialog->error();
    }
    return {};
}

bool anyDialogOpen(const ClassesPage &page)
{
    const QList<FormDialog *> all = dialogs(page);
    return std::any_of(all.cbegin(), all.cend(), [](const FormDialog *dialog) { return dialog->isOpen(); });
}

} // namespace ClassesDriver
