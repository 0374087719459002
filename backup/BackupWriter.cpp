/*
 * Writes the rows of a source as an indented XML document. Write puts down the declaration and a
 * root named after the options, then a block for each selected table, whose rows arrive through
 * ForEachRow callbacks and go straight into the output buffer. The tag helpers share out_ and
 * depth_, which Write sets first. An error text ends the work at once and leaves the document
 * unfinished, with tags still open.
 */
#include "backup/BackupWriter.h"

#include "backup/BackupFormat.h"
#include "backup/ValueCodec.h"
#include "base/modText.h"
#include "shared/Recordset.h"

#include <algorithm>

namespace cronsage {

namespace {

bool IsKeyColumn(std::string_view name) {
    // These columns are left out of the document; a parameter row shows its operation by being
    // nested in that operation's row.
    const std::string low = Lower(name);
    return low == "id" || low == "parentid";
}

} // namespace

std::string VisitRows(Recordset& rs, const BackupRowSource::RowVisitor& each) {
    // One row object is reused for the whole set, so a visitor must copy what it wants to keep.
    BackupRow row;
    row.names = rs.fieldNames();
    for (; !rs.eof(); rs.moveNext()) {
        row.values.clear();
        for (int i = 0; i < rs.fieldCount(); ++i)
            row.values.push_back(*rs.field(i));
        if (auto error = each(row); !error.empty()) return error;
    }
    return {};
}

bool HasOption(int options, std::string_view tableName) {
    if (tableName == kTableSettings) return (options & optSettings) != 0;
    if (tableName == kTableOperations) return (options & optOperations) != 0;
    return true;
}

int BackupWriter::GetTypeCode(const DbValue& value) {
    switch (value.kind()) {
    case DbValue::Kind::Boolean:
        return tcBoolean;
    case DbValue::Kind::Integer:
        return tcNumber;
    case DbValue::Kind::Text:
        return tcText;
    default:
        return tcOther;
    }
}

std::string BackupWriter::Write(int options, clsString& out) {
    out_ = &out;
    // An earlier Write that failed returned with tags open, so the depth has to start from 0
    // again.
    depth_ = 0;
    out.Reset();
    out.Concat(kBackupDeclaration);
    out.Concat("\r\n");
    // The reader can take the options back from this name: 3 gives "O3".
    const std::string root = "O" + std::to_string(options);
    OpenTag(root);
    if (HasOption(options, kTableSettings)) {
        if (auto error = WriteTable(kTableSettings, -1); !error.empty()) return error;
    }
    if (HasOption(options, kTableOperations)) {
        if (auto error = WriteOperations(); !error.empty()) return error;
    }
    CloseTag(root);
    return {};
}

void BackupWriter::Indent() {
    out_->Buffer().append(static_cast<std::size_t>(depth_), '\t');
}

void BackupWriter::OpenTag(std::string_view name) {
    Indent();
    std::string& text = out_->Buffer();
    text.append("<").append(name).append(">\r\n");
    ++depth_;
}

void BackupWriter::CloseTag(std::string_view name) {
    // Lowered before indenting, so the end tag lines up with its start tag, which was indented
    // before the depth rose.
    --depth_;
    Indent();
    out_->Buffer().append("</").append(name).append(">\r\n");
}

void BackupWriter::ValueTag(std::string_view name, const DbValue& value) {
    // Tags and value share one line with nothing between them, because the reader keeps the text
    // inside a column element but passes over breaks and tabs between elements.
    Indent();
    std::string& text = out_->Buffer();
    text.append("<").append(name).append(">");
    switch (value.kind()) {
    case DbValue::Kind::Text:
        ValueCodec::AppendEncoded(text, value.text());
        break;
    // Null leaves the element empty, just as an empty text does; the type code in the name tells
    // them apart, 0 against 3.
    case DbValue::Kind::Null:
        break;
    default:
        ValueCodec::AppendEncoded(text, value.toText());
        break;
    }
    text.append("</").append(name).append(">\r\n");
}

void BackupWriter::WriteFields(const BackupRow& row) {
    std::string elementName;
    for (std::size_t i = 0; i < row.names.size() && i < row.values.size(); ++i) {
        if (IsKeyColumn(row.names[i])) continue;
        elementName.assign(row.names[i])
            .append("_")
            .append(std::to_string(GetTypeCode(row.values[i])));
        ValueTag(elementName, row.values[i]);
    }
}

std::string BackupWriter::WriteTable(std::string_view table, std::int64_t parentId) {
    OpenTag("T");
    OpenTag(table);
    std::string error = source_.ForEachRow(table, parentId, [this](const BackupRow& row) {
        OpenTag("R");
        WriteFields(row);
        CloseTag("R");
        return std::string();
    });
    if (!error.empty()) return error;
    CloseTag(table);
    CloseTag("T");
    return {};
}

std::string BackupWriter::WriteOperations() {
    OpenTag("T");
    OpenTag(kTableOperations);
    // Parameter rows are fetched while the visit of the operations is still running, so the source
    // must allow one ForEachRow inside another.
    std::string error =
        source_.ForEachRow(kTableOperations, -1, [this](const BackupRow& row) -> std::string {
            OpenTag("R");
            WriteFields(row);
            auto id = std::find_if(row.names.begin(), row.names.end(),
                                   [](const std::string& n) { return SameText(n, "id"); });
            if (id == row.names.end())
                return "The Operations table has no ID column, so its parameter rows cannot be "
                       "found.";
            // Taken by position, so the source must give the values in the same order as the
            // names.
            const DbValue& key = row.values[static_cast<std::size_t>(id - row.names.begin())];
            if (key.kind() != DbValue::Kind::Integer)
                return "An operation without a numeric ID cannot be written.";
            // Written after the fields, so the reader has the operation's columns before its
            // parameter rows.
            if (auto nested = WriteTable(kTableOperationParams, key.integer()); !nested.empty())
                return nested;
            CloseTag("R");
            return {};
        });
    if (!error.empty()) return error;
    CloseTag(kTableOperations);
    CloseTag("T");
    return {};
}

} // namespace cronsage
