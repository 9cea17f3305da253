#pragma once

#include <QObject>

class SyncService;

// Prints a line on standard output when the program reaches a moment that the
// benchmarks time from outside the process: "milestone sign-in-painted" when the
// sign-in screen paints its first frame, "milestone sync-down-finished" after
// each sync down that reached the server. main() builds it only when
// QUILLORY_REPORT_MILESTONES is set, so an ordinary run pays nothing for it.
class MilestoneReporter final : public QObject
{
    Q_OBJECT

public:
    static bool isRequested();

    explicit MilestoneReporter(SyncService &sync, QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void report(const char *milestone);

    bool m_signInPainted = false;
};
