/*
 * Shows activity log entries grouped by day, each day as a heading followed by a card of rows.
 * showGroups rebuilds everything on each call, using entryRow for the single lines. headings and
 * detailsShown read the text back from the live widgets by object name, so those names must match
 * the ones given at creation.
 */
#include "admin/activitylog/activitydayview.h"

#include "kit/card.h"
#include "kit/plainlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ActivityDayView::ActivityDayView(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
}

void ActivityDayView::showGroups(const QList<ActivityLogRules::DayGroup> &groups)
{
    // Deleted at once rather than later, so headings() and detailsShown() never see labels of the
    // previous groups. An empty list of groups leaves the view blank.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ActivityLogRules::DayGroup &group : groups) {
        QLabel *heading = PlainLabel::make(group.heading, u"dayHeading"_s, this);
        m_rows->addWidget(heading);
        auto *card = new Card(this);
        // Relies on Card having a vertical box layout; the cast is not checked at run time.
        auto *entries = static_cast<QVBoxLayout *>(card->layout());
        entries->setSpacing(0);
        for (qsizetype index = 0; index < group.entries.size(); ++index) {
            // A line goes between rows only: three entries get two separators.
            if (index > 0) {
                auto *line = new QFrame(card);
                line->setObjectName(u"entrySeparator"_s);
                line->setFixedHeight(1);
                entries->addWidget(line);
            }
            QWidget *row = entryRow(group.entries.at(index).toObject());
            row->setParent(card);
            entries->addWidget(row);
        }
        m_rows->addWidget(card);
    }
}

// Returns a row without a parent; the caller must give it one, as showGroups does, or it leaks.
QWidget *ActivityDayView::entryRow(const QJsonObject &entry)
{
    auto *row = new QWidget;
    row->setObjectName(u"activityEntry"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 10, 4, 10);
    layout->setSpacing(12);

    const ActivityLogRules::Badge badge = ActivityLogRules::badgeFor(entry.value("module"_L1).toString());
    QLabel *badgeLabel = PlainLabel::make(badge.label, u"moduleBadge"_s, row);
    // Set as a dynamic property, which a style sheet can select on; "outcome" below works the same
    // way.
    badgeLabel->setProperty("tone", ActivityLogRules::toneName(badge.tone));
    badgeLabel->setAlignment(Qt::AlignCenter);
    badgeLabel->setMinimumWidth(110);
    layout->addWidget(badgeLabel, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(PlainLabel::make(entry.value("action"_L1).toString(), u"actionCode"_s, row));
    QLabel *details = PlainLabel::make(entry.value("details"_L1).toString(), u"entryDetails"_s, row);
    details->setWordWrap(true);
    texts->addWidget(details);
    texts->addWidget(PlainLabel::make(ActivityLogRules::userLine(entry), u"mutedText"_s, row));
    layout->addLayout(texts, 1);

    // The outcome comes from the rule, while the label shows the entry's own status text in
    // capitals.
    const bool ok = ActivityLogRules::succeeded(entry);
    QLabel *status = PlainLabel::make(entry.value("status"_L1).toString().toUpper(), u"entryStatus"_s, row);
    status->setProperty("outcome", ok ? u"success"_s : u"failed"_s);
    layout->addWidget(status, 0, Qt::AlignTop);
    return row;
}

// Headings are direct children of the view, so the search need not enter the cards.
QStringList ActivityDayView::headings() const
{
    QStringList found;
    for (const QLabel *label : findChildren<QLabel *>(u"dayHeading"_s, Qt::FindDirectChildrenOnly))
        found.append(label->text());
    return found;
}

QStringList ActivityDayView::detailsShown() const
{
    QStringList found;
    // Searches all levels, because these labels sit inside rows within cards.
    for (const QLabel *label : findChildren<QLabel *>(u"entryDetails"_s))
        found.append(label->text());
    return found;
}
