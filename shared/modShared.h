#pragma once

// Recordset helpers shared by the programs.

#include "shared/Recordset.h"

#include <memory>

namespace cronsage {

// True when the recordset has no current row: at EOF or at BOF (a closed
// recordset counts as both).
bool IsEofOrBof(const Recordset& rs);

// Closes the recordset if it is open.
void CloseRecordset(Recordset& rs);
// Closes the recordset if it is open; with release, also lets it go (rs
// becomes empty).
void CloseRecordset(std::unique_ptr<Recordset>& rs, bool release);

} // namespace cronsage
