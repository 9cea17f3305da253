#pragma once

class WriteEditors;

// The support desk's ticket form, opened again for tickets the server refused.
namespace ComplaintEditors {
void addTo(WriteEditors &editors);
} // namespace ComplaintEditors
