// Fuzzes the backup file reader: any bytes must give rows or a description,
// never a crash, and every decoded value must survive the codec unchanged.
#include "backup/BackupReader.h"
#include "backup/ValueCodec.h"
#include "backup/modHex.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckValues(const std::vector<cronsage::BackupRowData>& rows) {
    for (const auto& row : rows) {
        for (const auto& column : row.columns) {
            using cronsage::ValueCodec;
            if (ValueCodec::DecodeValue(ValueCodec::EncodeValue(column.value)) != column.value)
                std::abort();
        }
        CheckValues(row.params);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int options : {0, 3}) {
        cronsage::BackupReadResult read = cronsage::ReadBackup(text, options);
        if (read.ok()) {
            CheckValues(read.content.settings);
            CheckValues(read.content.operations);
        } else if (read.error.empty()) {
            std::abort();
        }
    }
    (void)cronsage::ReadBackupOptions(text);
    if (auto decoded = cronsage::HexDecode(text);
        decoded && cronsage::HexEncode(*decoded).size() != decoded->size() * 2)
        std::abort();
    return 0;
}
