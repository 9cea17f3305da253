#pragma once

class ApiClient;
class WriteEditors;

// A register save the server refused opens again as a comparison with the server's register.
namespace AttendanceEditors {
void addTo(WriteEditors &editors, ApiClient &api);
} // namespace AttendanceEditors
