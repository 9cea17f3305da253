#pragma once

#include <QString>

#include <optional>

// The captions of workspace tabs.
namespace TabTitles {

inline const QString dashboardId = QStringLiteral("dashboard");

// The title a tab gets when it is opened without one, for the ids that have one.
std::optional<QString> defaultTitle(const QString &id);
// "report-cards" reads "Report Cards": the first hyphen becomes a blank, every word starts in capitals.
QString fromId(const QString &id);
// The requested title when there is one, else the default title, else one made from the id.
QString forNewTab(const QString &id, const QString &requested = {});
// Only the dashboard stays open for good.
bool isClosable(const QString &id);
// The caption the tab strip shows: long titles are cut and end in an ellipsis.
QString forDisplay(const QString &title, int maximumLength = 24);

} // namespace TabTitles
