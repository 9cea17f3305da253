/*
 * Draws the strip from the queue's contents and redraws it whole whenever the queue reports a
 * change. rebuild() asks for the rows of this strip's list, drops the old frames, then hides the
 * strip or sets the title, up to rowsShown new frames and the line counting the rest. makeRow()
 * builds one frame, with the helpers above it turning action and status into words and tones. The
 * queue is held by reference and must outlive the strip.
 */
#include "kit/waitingstrip.h"

#include "assets/assets.h"
#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/colors.h"
#include "kit/crisppixmaplabel.h"
#include "kit/icontint.h"
#include "kit/statuspill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Names typed by users can be long; a row stays one line and the tooltip has it all.
constexpr int longestText = 110;

QString actionWord(WaitingAction action)
{
    switch (action) {
    case WaitingAction::Create:
        return u"New"_s;
    case WaitingAction::Change:
        return u"Change"_s;
    case WaitingAction::Delete:
        return u"Delete"_s;
    }
    // The switch has no default, so a compiler can warn about an enumerator left out; this return
    // covers a value outside the enum.
    return u"New"_s;
}

StatusPill::Tone actionTone(WaitingAction action)
{
    return action == WaitingAction::Delete ? StatusPill::Tone::Negative : StatusPill::Tone::Info;
}

QString stateText(const WaitingRow &row)
{
    // Tested before the status, because a blocked write would otherwise read as merely waiting,
    // although it depends on a write that was refused.
    if (!row.blockedBy.isEmpty())
        return u"Blocked"_s;
    switch (row.status) {
    case MutationStatus::Failed:
        return u"Rejected"_s;
    case MutationStatus::Syncing:
        return u"Syncing"_s;
    case MutationStatus::Pending:
        return u"Waiting"_s;
    }
    return u"Waiting"_s;
}

QLabel *plainLabel(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Names come from users and the server: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QString shortened(const QString &text)
{
    // The ellipsis counts towards the limit: 110 characters stay as they are, while 111 become the
    // first 109 plus "…", again 110.
    return text.size() <= longestText ? text : text.left(longestText - 1) + u'…';
}

} // namespace

WaitingStrip::WaitingStrip(MutationQueue &queue, const QString &list, QWidget *parent)
    : QFrame(parent)
    , m_queue(queue)
    , m_list(list)
    , m_title(plainLabel(QString(), u"waitingStripTitle"_s, this))
    , m_more(plainLabel(QString(), u"waitingStripMore"_s, this))
    , m_rowsLayout(new QVBoxLayout)
{
    setObjectName(u"waitingStrip"_s);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(4);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(6);
    layout->addWidget(m_title);
    layout->addLayout(m_rowsLayout);
    layout->addWidget(m_more);

    connect(&m_queue, &MutationQueue::mutationsChanged, this, &WaitingStrip::rebuild);
    // The signal only tells of later changes; this first call shows what the queue already holds.
    rebuild();
}

QList<QFrame *> WaitingStrip::rowFrames() const
{
    // Found by object name among direct children, so makeRow() must name each frame "waitingRow"
    // and parent it to the strip. There is no separate list of frames to keep in step.
    return findChildren<QFrame *>(u"waitingRow"_s, Qt::FindDirectChildrenOnly);
}

void WaitingStrip::rebuild()
{
    m_rows = WaitingRows::forList(m_queue.mutations(), m_queue.catalog(), m_list);
    // A handful of rows, rebuilt whole: simpler than matching old rows to new ones.
    for (QFrame *row : rowFrames()) {
        m_rowsLayout->removeWidget(row);
        row->hide();
        // Out of the strip at once, so the rows on show are only the new ones.
        row->setParent(nullptr);
        // Deleted later rather than here, since the change may have been set off from within one
        // of the row's own event handlers.
        row->deleteLater();
    }
    // Decided before the early return, so an emptied queue hides the strip; its old title and
    // count are left in place, unseen, until the next rebuild with rows sets them.
    setVisible(!m_rows.isEmpty());
    if (m_rows.isEmpty())
        return;
    m_title->setText(m_rows.size() == 1 ? u"Waiting to sync: 1 change"_s
                                        : u"Waiting to sync: %1 changes"_s.arg(m_rows.size()));
    for (qsizetype i = 0; i < m_rows.size() && i < rowsShown; ++i)
        m_rowsLayout->addWidget(makeRow(m_rows.at(i)));
    // Negative when there are fewer rows than the limit: 7 rows give 2 and show the line, 3 rows
    // give -2 and hide it.
    const qsizetype hidden = m_rows.size() - rowsShown;
    m_more->setVisible(hidden > 0);
    if (hidden > 0)
        m_more->setText(u"and %1 more, listed under Changes made offline in the status bar"_s.arg(hidden));
}

QFrame *WaitingStrip::makeRow(const WaitingRow &row)
{
    auto *frame = new QFrame(this);
    frame->setObjectName(u"waitingRow"_s);
    // Lets a frame be traced back to its queued write.
    frame->setProperty("localId", row.localId);
    auto *text = plainLabel(shortened(row.text), u"waitingRowText"_s, frame);
    text->setToolTip(row.text);
    auto *state = plainLabel(stateText(row), u"waitingRowState"_s, frame);
    // True for both refused and blocked rows, so one style rule can mark either; the tooltips
    // below tell the two apart.
    state->setProperty("blocked", !row.blockedBy.isEmpty() || row.status == MutationStatus::Failed);
    if (!row.blockedBy.isEmpty())
        state->setToolTip(u"Waits for \u201C%1\u201D, which the server rejected."_s.arg(row.blockedBy));
    else if (row.status == MutationStatus::Failed)
        state->setToolTip(u"The server rejected this change: see Changes made offline in the status bar."_s);

    // The clock says "not on the server yet" at a glance, whatever the row's words.
    auto *badge = new CrispPixmapLabel(
        [](qreal ratio) {
            // Drawn at device pixels and then marked with the ratio, so it stays 16 units wide and
            // sharp: a ratio of 1.5 gives a 24-pixel pixmap.
            QPixmap clock = IconTint::pixmap(Assets::icon(u"clock"_s), Colors::amber, qRound(16 * ratio));
            clock.setDevicePixelRatio(ratio);
            return clock;
        },
        frame);
    badge->setObjectName(u"waitingRowClock"_s);
    badge->setToolTip(u"Not on the server yet"_s);

    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(badge);
    layout->addWidget(StatusPill::make(actionWord(row.action), actionTone(row.action), frame));
    // The stretch gives the text the spare width and keeps the state at the right edge.
    layout->addWidget(text, 1);
    layout->addWidget(state);
    return frame;
}
