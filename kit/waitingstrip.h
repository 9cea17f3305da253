#pragma once

#include "core/waitingrows.h"

#include <QFrame>
#include <QList>

class MutationQueue;
class QLabel;
class QVBoxLayout;

// Above a list: the records of that list which queued writes create, change or delete,
// each with what it will do and a clock badge. The list itself stays as the server (or
// the cache) sent it; ListRefresh reloads it once the writes are sent. Computed from the
// queue, so it is there after a restart too, and hidden when nothing of its list waits.
class WaitingStrip final : public QFrame
{
    Q_OBJECT

public:
    // Rows beyond this are counted, not listed: the changes panel has them all.
    static constexpr int rowsShown = 5;

    WaitingStrip(MutationQueue &queue, const QString &list, QWidget *parent = nullptr);

    const QList<WaitingRow> &rows() const { return m_rows; }
    // The row frames on show, oldest first.
    QList<QFrame *> rowFrames() const;

private:
    void rebuild();
    QFrame *makeRow(const WaitingRow &row);

    MutationQueue &m_queue;
    QString m_list;
    QList<WaitingRow> m_rows;
    QLabel *m_title;
    QLabel *m_more;
    QVBoxLayout *m_rowsLayout;
};
