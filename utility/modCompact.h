#pragma once

// Compaction of an app folder's database file.

#include <string>
#include <string_view>

namespace cronsage {

// The temporary file of the compaction: cronsage.mdb with ".mdb" made ".bak".
std::string CompactionCopyPath(std::string_view appFolder);

// Writes a compacted copy of appFolder's cronsage.mdb, keyed with the same
// password, to cronsage.bak (a leftover one is deleted first), checks it, and
// renames it over cronsage.mdb. The rename is atomic, so the folder holds the
// old or the new database at every moment, never neither. While another
// process holds the database open nothing changes and the description says
// so. Returns "" on success, otherwise the description.
std::string CompactDatabaseFile(std::string_view appFolder);

} // namespace cronsage
