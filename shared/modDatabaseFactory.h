#pragma once

// Makes the delivered database: cronsage.mdb in an app folder with the four
// tables of the schema and the settings row (ID 1) holding both default
// scripts, keyed with the folder's database password, mode 0600. Used by the
// build tool and the tests.

#include <string>
#include <string_view>

namespace cronsage {

// The schema's SQL text, built in from shared/schema.sql.
std::string_view SchemaSql();

enum class ExistingDatabase {
    Refuse,       // fail when cronsage.mdb exists
    Replace,      // replace it
    KeepAsBackup, // replace it, keeping the old file as cronsage-<time>.mdb.old
};

struct CreateDatabaseResult {
    std::string error;      // empty on success
    std::string backupPath; // where the old database went (KeepAsBackup only)
    bool ok() const { return error.empty(); }
};

// Writes the database into a temporary file of the folder and renames it into
// place, so the folder never holds a half-made database.
CreateDatabaseResult CreateDatabase(std::string_view appFolder,
                                    ExistingDatabase existing = ExistingDatabase::Refuse);

} // namespace cronsage
