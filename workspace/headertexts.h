#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// The texts of the header bar, from the user record and the school context.
namespace HeaderTexts {

// The user's own school record's name, else the school context's, else "Quillory School".
QString schoolName(const QJsonObject &user, const std::optional<QJsonObject> &contextSchool);
// What stands for the term while the current session has none.
QString noActiveTerm();
// "2025/2026 • First Term"; "2025/2026 • No active term" for a session without a term;
// "• First Term" for a term alone; empty when neither is set.
QString periodLine(const std::optional<QString> &session, const std::optional<QString> &term);
// The account badge: the name's first two characters in capitals, else "QU".
QString initials(const QString &name);
QString accountName(const QJsonObject &user);
QString roleTag(const QJsonObject &user);
QString connectedHint(const QUrl &apiBaseUrl);
// The command palette's shortcut as this platform writes it: "Ctrl+K", or "⌘K" on macOS.
QString paletteShortcutHint();
QString syncHint(const QUrl &apiBaseUrl, const std::optional<QString> &lastSyncTime);

} // namespace HeaderTexts
