#pragma once

class ApiClient;
class WriteEditors;

// The subjects screen's forms, opened again for writes the server refused.
namespace SubjectsEditors {
void addTo(WriteEditors &editors, ApiClient &api);
} // namespace SubjectsEditors
