#include "shared/modErrorBox.h"

namespace cronsage {

std::string_view ErrorHeading(const ErrorReport& error) {
    if (error.source == kServiceRefusalSource) return kRefusedErrorHeading;
    if (error.source.ends_with(" compilation error")) return kCompileErrorHeading;
    return kRunErrorHeading;
}

std::string ErrorBoxText(const ErrorReport& error) {
    return ErrorBoxText(error, ErrorHeading(error));
}

std::string ErrorBoxText(const ErrorReport& error, std::string_view heading) {
    std::string text = std::string(heading) + "\r\n\r\n";
    text += "Procedure: " + error.proc + "\r\n";
    text += "Number: " + std::to_string(error.number) + "\r\n";
    if (!error.source.empty()) text += "Source: " + error.source + "\r\n";
    if (error.line > 0) text += "Line: " + std::to_string(error.line) + "\r\n";
    if (error.column > 0) text += "Column: " + std::to_string(error.column) + "\r\n";
    text += "Description: " + error.description + "\r\n";
    return text;
}

} // namespace cronsage
