#pragma once

// The utility's database work: backup export and import, reset to the
// factory state, and compaction. Every method returns "" on success and a
// description of what went wrong otherwise; none raises or shows anything.

#include <cstdint>
#include <string>
#include <string_view>

namespace cronsage {

class clsDBConnection;

class clsArchive {
public:
    // Works on cronsage.mdb of appFolder (ending in "/").
    explicit clsArchive(std::string appFolder);

    // Writes the parts that options select (1 settings, 2 operations) to
    // fileName as a backup file. An existing file is replaced only once the
    // new one is complete; temporary files that killed earlier backups to the
    // same name left behind are removed.
    std::string ExportToBackup(int options, std::string_view fileName, bool silent);

    // Replaces the parts that options select (0: those the file records) by
    // the file's rows, read as a stream in one transaction with the reset: a
    // failure anywhere in the file leaves the database as it was. A file
    // without a Settings or Operations block is "not a Cronsage backup". The
    // same transaction asks the service to reload its script and every
    // operation, and the manager to load them again.
    std::string ImportFromBackup(int options, std::string_view fileName, bool silent);

    // The options recorded in a backup file; 0 when they cannot be read.
    std::int32_t GetOptionsFromBackup(std::string_view fileName);

    // Empties the selected parts; with setOriginal the settings row gets the
    // default scripts back and the message queue is emptied. One transaction.
    std::string ResetDatabase(int options, bool silent, bool setOriginal);

    // Rewrites the database compactly: a keyed copy goes to cronsage.bak and
    // is renamed over cronsage.mdb. Refuses, changing nothing, while another
    // program holds the database open.
    std::string CompactDatabase(bool silent);

private:
    std::string ResetIn(clsDBConnection& db, int options, bool setOriginal);

    std::string appFolder_;
};

} // namespace cronsage
