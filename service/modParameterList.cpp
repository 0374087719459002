#include "service/modParameterList.h"

#include <algorithm>
#include <cctype>

namespace cronsage {

namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

std::optional<bool> BooleanArgument(std::string_view value) {
    std::string word(TrimBlanks(value));
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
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
    if (!TrimBlanks(list).empty()) list.resize(list.size() - 2);
    return list;
}

} // namespace cronsage
