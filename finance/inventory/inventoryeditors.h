#pragma once

class ApiClient;
class WriteEditors;

// The stock register's forms, opened again for writes the server refused.
namespace InventoryEditors {
void addTo(WriteEditors &editors, ApiClient &api);
} // namespace InventoryEditors
