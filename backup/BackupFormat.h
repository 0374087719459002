#pragma once

// Names and codes shared by the backup export, the import and the reset.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cronsage {

// Options bits: which parts of the database a backup, restore or reset covers.
inline constexpr int optSettings = 1;   // the settings row
inline constexpr int optOperations = 2; // the operations with their parameter rows
inline constexpr int optAll = optSettings | optOperations;

inline constexpr std::string_view kTableSettings = "Settings";
inline constexpr std::string_view kTableOperations = "Operations";
inline constexpr std::string_view kTableOperationParams = "OperationParams";
inline constexpr std::string_view kTableMessageQueue = "MessageQueue";

// The declaration line of the document inside a backup file.
inline constexpr std::string_view kBackupDeclaration = "<?xml version=\"2.6\"?>";

// Type codes carried in column element names ("Name_3").
enum BackupTypeCode : int {
    tcOther = 0, // Null and anything without a code of its own; never imported
    tcBoolean = 1,
    tcNumber = 2,
    tcText = 3,
    tcDate = 4,
};

// A text held whole in memory (BackupDocumentInPlace) is refused past this
// size. Files are read as a stream a piece at a time and have no such limit:
// every backup we write must restore.
inline constexpr std::size_t kMaxBackupFileBytes = std::size_t{256} << 20;

// Whether options select a table block: bit 1 for Settings, bit 2 for
// Operations, and any other table (the parameter rows) always.
bool HasOption(int options, std::string_view tableName);

} // namespace cronsage
