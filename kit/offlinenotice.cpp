/*
 * Turns the time the data was cached into a sentence and shows it in a banner that stays hidden
 * until showFor() is told the data came from the cache.
 */
#include "kit/offlinenotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

QString offlineNoticeText(const std::optional<QDateTime> &cachedAt)
{
    // A missing or invalid time reads as "earlier"; a valid one is converted to local time and
    // written in the default locale's short format.
    const QString when = cachedAt && cachedAt->isValid()
        ? QStringLiteral("at ") + QLocale().toString(cachedAt->toLocalTime(), QLocale::ShortFormat)
        : QStringLiteral("earlier");
    return QStringLiteral("You're offline. Showing data saved ") + when
        + QStringLiteral("; changes sync when you're back online.");
}

OfflineNotice::OfflineNotice(QWidget *parent)
    : QFrame(parent)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("offlineNotice"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(new QLabel(QStringLiteral("☁"), this));
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    setVisible(false);
}

void OfflineNotice::showFor(bool fromOfflineCache, const std::optional<QDateTime> &cachedAt)
{
    m_text->setText(fromOfflineCache ? offlineNoticeText(cachedAt) : QString());
    setVisible(fromOfflineCache);
}

QString OfflineNotice::text() const
{
    return m_text->text();
}
