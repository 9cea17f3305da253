/*
 * Fills a page shell with a header and an empty-state card, both worded from the name the screen
 * table gives for the screen. Everything is set in the constructor and nothing is updated
 * afterwards.
 */
#include "workspace/screenplaceholder.h"

#include "kit/card.h"
#include "kit/emptystate.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"

#include <QVBoxLayout>

ScreenPlaceholder::ScreenPlaceholder(ScreenId screen, const QString &tabTitle, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("screenPlaceholder"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shell = new PageShell(this);
    layout->addWidget(shell);

    const QString name = ScreenTable::nameOf(screen);
    // The one-letter first argument comes from the screen name, so Timetable passes "T". The tab
    // title is given as well because several tab ids can show one screen, so the two texts may
    // differ.
    auto *header = new PageHeader(name.left(1), name, QStringLiteral("Opened as “%1”").arg(tabTitle), this);
    header->setBadge(QStringLiteral("Coming soon"));
    shell->addWidget(header);
    auto *card = new Card(this);
    card->layout()->addWidget(new EmptyState(
        headline(screen),
        QStringLiteral("This screen is not part of this version of Quillory yet. Your tabs and everything "
                       "else keep working; close this tab whenever you like."),
        QStringLiteral("◔"), card));
    shell->addWidget(card);
    shell->contentLayout()->addStretch();
}

QString ScreenPlaceholder::headline(ScreenId screen)
{
    return ScreenTable::nameOf(screen) + QStringLiteral(" is on its way");
}
