#pragma once

class ApiClient;
class WriteEditors;

// The student directory's forms, opened again for writes the server refused: an enrolment, an
// edit, a promotion, a graduation and an import (which may take a corrected workbook).
namespace StudentsEditors {
void addTo(WriteEditors &editors, ApiClient &api);
} // namespace StudentsEditors
