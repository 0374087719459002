#pragma once

// Literals as a caller writes them into a statement of either language.

#include <string>

namespace cronsage::test {

inline std::string vbBoolean(bool b) {
    return b ? "True" : "False";
}
inline std::string jsBoolean(bool b) {
    return b ? "true" : "false";
}

// "..." with "" doubling; line breaks and tabs as vbCrLf, vbCr, vbLf, vbTab.
inline std::string vbText(const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            out += "\"\"";
        } else if (c == '\r' || c == '\n') {
            bool crlf = c == '\r' && i + 1 < s.size() && s[i + 1] == '\n';
            out += std::string("\" & ") + (crlf ? "vbCrLf" : c == '\r' ? "vbCr" : "vbLf") + " & \"";
            if (crlf) ++i;
        } else if (c == '\t') {
            out += "\" & vbTab & \"";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// '...' with backslash escapes.
inline std::string jsText(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\'':
            out += "\\'";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + "'";
}

} // namespace cronsage::test
