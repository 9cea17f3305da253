#pragma once

class AuthStore;
class WriteEditors;

// The staff directory's forms, opened again for writes the server refused. The member form
// offers the roles and permissions of whoever is signed in when it opens, as the page's does.
namespace StaffEditors {
void addTo(WriteEditors &editors, const AuthStore &auth);
} // namespace StaffEditors
