#pragma once

class Database;

// Brings a database file up to the schema this build understands, one numbered
// step at a time, each in its own transaction (PRAGMA user_version holds the step).
namespace Migrations {

int latestVersion();
// Throws StorageError when the file was written by a newer build.
void apply(Database &database);

} // namespace Migrations
