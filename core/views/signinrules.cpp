/*
 * Pure functions that judge form input and word the answers. The checks stop at the first failure
 * and return nothing when the input passes.
 */
#include "core/views/signinrules.h"

#include <QRegularExpression>

namespace SignInRules {

// The pattern is anchored at both ends. A domain label has at most 1 + 61 + 1 = 63 characters and
// neither starts nor ends with a hyphen; further labels are optional, so "name@school" passes.
bool isEmailAddress(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
                       "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$"));
    return pattern.match(text).hasMatch();
}

std::optional<FieldProblem> checkSignIn(const QString &email, const QString &password)
{
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty())
        return FieldProblem { Field::Email, QStringLiteral("Please fill out this field.") };
    if (!isEmailAddress(trimmed))
        return FieldProblem { Field::Email,
                              QStringLiteral("Please enter an email address, such as name@school.edu.ng.") };
    // The password is not trimmed, unlike the address: spaces may belong to it, so a single space
    // counts as filled in.
    if (password.isEmpty())
        return FieldProblem { Field::Password, QStringLiteral("Please fill out this field.") };
    return std::nullopt;
}

std::optional<QString> checkNewPassword(const QString &temporary, const QString &newPassword,
                                        const QString &confirmation)
{
    // Length comes first, so "abc" confirmed as "abd" is reported as too short, not as a mismatch.
    if (newPassword.size() < 8)
        return QStringLiteral("Choose a password with at least 8 characters.");
    if (newPassword != confirmation)
        return QStringLiteral("The new passwords do not match.");
    if (newPassword == temporary)
        return QStringLiteral("Your new password must be different from the temporary one.");
    return std::nullopt;
}

QString temporaryPasswordLine(const QString &name)
{
    const QString who = name.isEmpty() ? QStringLiteral("You're") : name + QStringLiteral(", you're");
    return who + QStringLiteral(" signed in with a temporary password. Set a new one to continue.");
}

} // namespace SignInRules
