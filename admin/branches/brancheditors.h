#pragma once

class WriteEditors;

// The campus branch forms, opened again for writes the server refused.
namespace BranchEditors {
void addTo(WriteEditors &editors);
} // namespace BranchEditors
