#pragma once

class ApiClient;
class MutationQueue;
class WriteEditors;

// The academic period screen's forms, opened again for writes the server refused.
namespace PeriodEditors {
void addTo(WriteEditors &editors, ApiClient &api, MutationQueue &queue);
} // namespace PeriodEditors
