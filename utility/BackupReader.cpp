#include "utility/BackupReader.h"

#include "base/modText.h"
#include "utility/BackupFormat.h"
#include "utility/ValueCodec.h"
#include "utility/modHex.h"

#include <cctype>
#include <charconv>
#include <pugixml.hpp>

namespace cronsage {

namespace {

// An element's name without a namespace prefix.
std::string_view BaseName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Text content of a column element: its own text and CDATA pieces, in order.
std::string TextContent(const pugi::xml_node& element) {
    std::string text;
    for (auto child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

struct Parsed {
    pugi::xml_document document;
    std::string error;
};

bool Parse(std::string_view fileText, Parsed& parsed) {
    std::string documentText;
    if (!BackupDocumentText(fileText, documentText, parsed.error)) return false;
    // Only elements and their text matter; comments, processing instructions
    // and document types are skipped, and no entity beyond the five built-in
    // ones is ever expanded.
    auto result = parsed.document.load_buffer(documentText.data(), documentText.size(),
                                              pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        parsed.error = std::string("The backup file is not valid XML: ") + result.description() +
                       " (at character " + std::to_string(result.offset) + ").";
        return false;
    }
    if (!parsed.document.document_element()) {
        parsed.error = "The backup file holds no document.";
        return false;
    }
    return true;
}

int OptionsOfRoot(const pugi::xml_node& root) {
    std::string_view name = BaseName(root);
    if (name.size() < 2) return 0;
    name.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (ec != std::errc() || end != name.data() + name.size() || value < 0) return 0;
    return value;
}

class Reader {
public:
    explicit Reader(int options) : options_(options) {}

    std::string error;

    // Rows of a table block ("T") whose table is wanted; others give nothing.
    bool ReadTableBlock(const pugi::xml_node& block, std::string_view wanted,
                        std::vector<BackupRowData>& rows, bool withParams) {
        auto table = block.first_child();
        if (!table || table.type() != pugi::node_element) return true;
        if (!SameText(BaseName(table), wanted)) return true;
        for (auto row : table.children()) {
            if (row.type() != pugi::node_element || BaseName(row) != "R") continue;
            rows.emplace_back();
            if (!ReadRow(row, rows.back(), withParams)) return false;
        }
        return true;
    }

    bool ReadRow(const pugi::xml_node& row, BackupRowData& data, bool withParams) {
        for (auto child : row.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string_view name = BaseName(child);
            if (name == "T") {
                // Parameter rows belong to operations only; any other nested
                // block is not part of the format and is skipped.
                if (withParams && HasOption(options_, kTableOperationParams) &&
                    !ReadTableBlock(child, kTableOperationParams, data.params, false))
                    return false;
                continue;
            }
            auto underscore = name.rfind('_');
            if (underscore == std::string_view::npos || underscore == 0 ||
                !std::isdigit(static_cast<unsigned char>(name.back()))) {
                error = "The backup file is damaged: the column element \"" + std::string(name) +
                        "\" has no \"_\" and type digit at the end of its name.";
                return false;
            }
            data.columns.push_back({std::string(name.substr(0, underscore)), name.back() - '0',
                                    ValueCodec::DecodeValue(TextContent(child))});
        }
        return true;
    }

private:
    int options_;
};

} // namespace

bool BackupDocumentText(std::string_view fileText, std::string& documentText, std::string& error) {
    if (fileText.size() > kMaxBackupFileBytes) {
        error = "The backup file is too large to be a backup of this database.";
        return false;
    }
    if (fileText.find('>') == std::string_view::npos &&
        fileText.find("</") == std::string_view::npos) {
        auto decoded = HexDecode(fileText);
        if (!decoded) {
            error = "The backup file is damaged: it is neither XML nor complete hexadecimal "
                    "text.";
            return false;
        }
        documentText = std::move(*decoded);
    } else {
        documentText.assign(fileText);
    }
    for (std::size_t at; (at = documentText.find(kBackupDeclaration)) != std::string::npos;)
        documentText.erase(at, kBackupDeclaration.size());
    return true;
}

BackupReadResult ReadBackup(std::string_view fileText, int options) {
    BackupReadResult result;
    Parsed parsed;
    if (!Parse(fileText, parsed)) {
        result.error = std::move(parsed.error);
        return result;
    }
    auto root = parsed.document.document_element();
    if (options == 0) options = OptionsOfRoot(root);
    result.content.options = options;
    Reader reader(options);
    for (auto block : root.children()) {
        if (block.type() != pugi::node_element || BaseName(block) != "T") continue;
        bool ok = true;
        if (HasOption(options, kTableSettings))
            ok = reader.ReadTableBlock(block, kTableSettings, result.content.settings, false);
        if (ok && HasOption(options, kTableOperations))
            ok = reader.ReadTableBlock(block, kTableOperations, result.content.operations, true);
        if (!ok) {
            result.error = std::move(reader.error);
            return result;
        }
    }
    return result;
}

int ReadBackupOptions(std::string_view fileText) {
    Parsed parsed;
    if (!Parse(fileText, parsed)) return 0;
    return OptionsOfRoot(parsed.document.document_element());
}

} // namespace cronsage
