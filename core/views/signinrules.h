#pragma once

#include <QString>

#include <optional>

// The checks of the sign-in and password update forms, kept apart from the widgets.
namespace SignInRules {

// The standard check of an e-mail field: local part, "@", and a domain of
// dot-separated labels.
bool isEmailAddress(const QString &text);

enum class Field { Email, Password };

struct FieldProblem
{
    Field field;
    QString message;
};

// The first field that refuses the sign-in form, top to bottom, with what is wrong there.
std::optional<FieldProblem> checkSignIn(const QString &email, const QString &password);

// The first broken rule of a new password, in the order the user is told them.
std::optional<QString> checkNewPassword(const QString &temporary, const QString &newPassword,
                                        const QString &confirmation);

// "Ada, you're signed in with a temporary password. Set a new one to continue."
QString temporaryPasswordLine(const QString &name);

} // namespace SignInRules
