/*
 * Tests recordsets for a current row and closes them, accepting an already closed recordset or a
 * null pointer.
 */
#include "shared/modShared.h"

namespace cronsage {

bool IsEofOrBof(const Recordset& rs) {
    return rs.eof() || rs.bof();
}

void CloseRecordset(Recordset& rs) {
    if (rs.isOpen()) rs.close();
}

void CloseRecordset(std::unique_ptr<Recordset>& rs, bool release) {
    if (rs) CloseRecordset(*rs);
    if (release) rs.reset();
}

} // namespace cronsage
