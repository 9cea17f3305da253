/*
 * Builds small labels whose tone is stored as a dynamic property, and the holder widgets that seat
 * them in table cells. cell() chains make() and holding(); setState() later finds the label by the
 * object name make() gave it, so both must keep using the same name.
 */
#include "kit/statuspill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

QString toneName(StatusPill::Tone tone)
{
    switch (tone) {
    case StatusPill::Tone::Positive:
        return u"positive"_s;
    case StatusPill::Tone::Neutral:
        return u"neutral"_s;
    case StatusPill::Tone::Warning:
        return u"warning"_s;
    case StatusPill::Tone::Negative:
        return u"negative"_s;
    case StatusPill::Tone::Info:
        return u"info"_s;
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new tone is left out.
    return u"neutral"_s;
}

} // namespace

QLabel *StatusPill::make(const QString &text, Tone tone, QWidget *parent)
{
    auto *pill = new QLabel(text, parent);
    // Markup in the text is shown as typed.
    pill->setTextFormat(Qt::PlainText);
    pill->setObjectName(u"statusPill"_s);
    pill->setProperty("tone", toneName(tone));
    return pill;
}

QWidget *StatusPill::cell(const QString &text, Tone tone, QWidget *parent)
{
    return holding(make(text, tone), parent);
}

void StatusPill::setState(QWidget *cell, const QString &text, Tone tone)
{
    // holding() makes the pill a direct child, so nothing deeper can match.
    auto *pill = cell->findChild<QLabel *>(u"statusPill"_s, Qt::FindDirectChildrenOnly);
    if (!pill)
        return;
    pill->setText(text);
    if (const QString name = toneName(tone); pill->property("tone").toString() != name) {
        pill->setProperty("tone", name);
        // The style sheet picks the colours by tone when it polishes the pill.
        pill->style()->unpolish(pill);
        pill->style()->polish(pill);
    }
}

QWidget *StatusPill::holding(QWidget *inner, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(8, 0, 8, 0);
    inner->setParent(holder);
    layout->addWidget(inner, 0, Qt::AlignVCenter);
    // The stretch takes the spare width.
    layout->addStretch();
    return holder;
}
