#pragma once

#include <QDateTime>
#include <QFrame>

#include <optional>

class QLabel;

// The sentence shown above data served from the offline cache.
QString offlineNoticeText(const std::optional<QDateTime> &cachedAt);

// An amber banner telling the user the list comes from this computer. Screens
// pass it the `_fromOfflineCache` and `_cachedAt` marks of the reply they show.
class OfflineNotice final : public QFrame
{
    Q_OBJECT

public:
    explicit OfflineNotice(QWidget *parent = nullptr);

    void showFor(bool fromOfflineCache, const std::optional<QDateTime> &cachedAt = std::nullopt);
    QString text() const;

private:
    QLabel *m_text;
};
