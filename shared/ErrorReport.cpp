#include "shared/ErrorReport.h"

#include "base/modText.h"
#include "shared/MessageVocabulary.h"
#include "shared/modCommon.h"

#include <charconv>

namespace cronsage {

namespace {

// NextToken, but no token when the delimiter is missing.
std::optional<std::string> takeToken(std::string& rest, std::string_view delimiter) {
    if (rest.find(delimiter) == std::string::npos) return std::nullopt;
    return NextToken(rest, delimiter);
}

std::optional<std::int32_t> toInt32(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string tagged(std::string_view tag) {
    return std::string(tag) + std::string(kReportLineBreak);
}

} // namespace

std::string ErrorReport::Text() const {
    std::string text(kVerbError);
    text += kVerbSeparator;
    const auto field = [&text](std::string_view value, std::string_view tag) {
        text += value;
        text += tag;
        text += kReportLineBreak;
    };
    field(proc, kReportTagProc);
    field(std::to_string(number), kReportTagNumber);
    field(std::to_string(line), kReportTagLine);
    field(std::to_string(column), kReportTagColumn);
    field(source, kReportTagSource);
    field(description, kReportTagDescription);
    return text;
}

std::optional<ErrorReport> ErrorReport::Parse(std::string_view messageText) {
    std::string rest(messageText);
    const auto verb = takeToken(rest, kVerbSeparator);
    if (!verb || !SameText(*verb, kVerbError)) return std::nullopt;

    const auto proc = takeToken(rest, tagged(kReportTagProc));
    const auto number = takeToken(rest, tagged(kReportTagNumber));
    const auto line = takeToken(rest, tagged(kReportTagLine));
    const auto column = takeToken(rest, tagged(kReportTagColumn));
    const auto source = takeToken(rest, tagged(kReportTagSource));
    const auto description = takeToken(rest, tagged(kReportTagDescription));
    if (!proc || !number || !line || !column || !source || !description) return std::nullopt;

    ErrorReport report;
    const auto n = toInt32(*number);
    const auto l = toInt32(*line);
    const auto c = toInt32(*column);
    if (!n || !l || !c) return std::nullopt;
    report.proc = *proc;
    report.number = *n;
    report.line = *l;
    report.column = *c;
    report.source = *source;
    report.description = *description;
    return report;
}

} // namespace cronsage
