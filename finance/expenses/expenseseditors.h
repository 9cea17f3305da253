#pragma once

class ApiClient;
class WriteEditors;

// The expense forms, opened again for writes the server refused: a new entry, an edit, an
// approval and a rejection.
namespace ExpensesEditors {
void addTo(WriteEditors &editors, ApiClient &api);
} // namespace ExpensesEditors
