#pragma once

class ApiClient;
class WriteEditors;

// The classes screen's forms, opened again for writes the server refused.
namespace ClassesEditors {
void addTo(WriteEditors &editors, ApiClient &api);
} // namespace ClassesEditors
