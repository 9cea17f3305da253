#pragma once

#include "admin/activitylog/activitylogrules.h"

#include <QWidget>

class QVBoxLayout;

// The entries of the page shown, under the heading of their day: badge, action code,
// details, who and when, and the outcome. Every text from the server is shown as plain text.
class ActivityDayView final : public QWidget
{
    Q_OBJECT

public:
    explicit ActivityDayView(QWidget *parent = nullptr);

    void showGroups(const QList<ActivityLogRules::DayGroup> &groups);
    // The headings shown, top to bottom, and the details line of each entry under them.
    QStringList headings() const;
    QStringList detailsShown() const;

private:
    QWidget *entryRow(const QJsonObject &entry);

    QVBoxLayout *m_rows;
};
