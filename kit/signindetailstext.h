#pragma once

#include "core/signindetails.h"

#include <QString>

// The two forms sign-in details leave the program in: text for the clipboard and a CSV file.
namespace SignInDetailsText {

// One line per person: name, login and password separated by tabs; no heading line.
QString copied(const QList<SignInDetails> &details);
// A heading row, then one row per person; every field quoted, rows joined by line feeds,
// no final line feed.
QString csv(const QList<SignInDetails> &details, const QString &loginLabel);
// The value with its double quotes doubled, in double quotes. A value that a spreadsheet
// would run as a formula (it begins with =, +, - or @) gets a leading apostrophe first.
QString csvField(const QString &value);

} // namespace SignInDetailsText
