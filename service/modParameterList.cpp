#include "service/modParameterList.h"

#include "base/modText.h"

namespace cronsage {

std::optional<bool> BooleanArgument(std::string_view value) {
    const std::string word = Lower(Trimmed(value));
    for (const char* yes : {"-1", "1", "yes", "true", "on"})
        if (word == yes) return true;
    for (const char* no : {"0", "no", "false", "off"})
        if (word == no) return false;
    return std::nullopt;
}

std::string EscapeVBScriptText(std::string_view value) {
    // Quotes first, so the quotes the line-break steps insert stay single.
    std::string text = ReplaceAll(std::string(value), "\"", "\"\"");
    text = ReplaceAll(text, "\r\n", "\" & vbCrLf & \"");
    text = ReplaceAll(text, "\r", "\" & vbCr & \"");
    return ReplaceAll(text, "\n", "\" & vbLf & \"");
}

std::string EscapeJScriptText(std::string_view value) {
    // Backslashes first, so the escapes the later steps insert stay single.
    std::string text = ReplaceAll(std::string(value), "\\", "\\\\");
    text = ReplaceAll(text, "\r\n", "\\r\\n");
    text = ReplaceAll(text, "\r", "\\r");
    text = ReplaceAll(text, "\n", "\\n");
    text = ReplaceAll(text, "'", "\\'");
    text = ReplaceAll(text, "\"", "\\\"");
    text = ReplaceAll(text, "\xE2\x80\xA8", "\\u2028");
    return ReplaceAll(text, "\xE2\x80\xA9", "\\u2029");
}

std::string BuildParameterList(const std::vector<ParameterRow>& rows, std::string_view language) {
    std::string list;
    for (const auto& row : rows) {
        switch (row.paramType) {
        case ptBoolean:
            if (auto flag = BooleanArgument(row.value)) list += *flag ? "true, " : "false, ";
            break;
        case ptNumber:
        case ptEnumMember:
            list += row.value + ", ";
            break;
        case ptText:
            if (language == "VBScript")
                list += "\"" + EscapeVBScriptText(row.value) + "\", ";
            else if (language == "JScript")
                list += "\"" + EscapeJScriptText(row.value) + "\", ";
            break;
        default:
            break;
        }
    }
    if (!Trimmed(list).empty()) list.resize(list.size() - 2);
    return list;
}

} // namespace cronsage
