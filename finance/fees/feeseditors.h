#pragma once

class ApiClient;
class WriteEditors;

// The fee schedule form, opened again for a schedule the server refused.
namespace FeesEditors {
void addTo(WriteEditors &editors, ApiClient &api);
} // namespace FeesEditors
