#pragma once

class WriteEditors;

// The notice board's edit form, opened again for edits the server refused.
namespace NoticeEditors {
void addTo(WriteEditors &editors);
} // namespace NoticeEditors
