/*
 * Reads the options and expressions of the verb, then parses each expression and prints its
 * normalized form and the moments that follow. The whole command line is read before the first
 * expression is parsed, so a usage error prints no results, and an option also counts for
 * expressions written before it. An expression that does not parse is reported on err and turns
 * the exit status to failure, while the rest are still worked through. Each moment found is the
 * starting point of the next search.
 */
#include "ctl/modCalendarVerb.h"

#include "shared/CalendarSearch.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace cronsage {

namespace {

constexpr std::string_view kVerb = "calendar";
constexpr int kMaxIterations = 100000;

// from_chars stops at the first character that is no digit, so the end must be checked too: "5x"
// reads 5 but is refused. It skips no blanks and takes no plus sign, and a number too large for an
// int gives an error. 0 and 100001 fall outside the range.
std::optional<int> ReadCount(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > kMaxIterations)
        return std::nullopt;
    return value;
}

// ISO 8601 with a zone offset ("Z" or "+01:00"); a time without one is
// refused, since it would be read in a zone the user did not name.
std::optional<QDateTime> ReadBaseTime(std::string_view text) {
    const QString written = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QDateTime moment = QDateTime::fromString(written, Qt::ISODateWithMs);
    // Qt gives a text without an offset the spec LocalTime, which tells it apart:
    // "2027-01-04T09:00:00" is refused, the same with "+01:00" is taken.
    if (!moment.isValid() || moment.timeSpec() == Qt::LocalTime) return std::nullopt;
    return moment;
}

std::string IsoText(const QDateTime& moment) {
    // Milliseconds are written only when there are some, so a moment on a whole second stays
    // short.
    const Qt::DateFormat format = moment.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate;
    QString text = moment.toString(format);
    // Qt writes UTC as "Z"; the offset form is what the zone shows.
    if (text.endsWith(QLatin1Char('Z'))) {
        text.chop(1);
        text += QStringLiteral("+00:00");
    }
    return text.toStdString();
}

} // namespace

int RunCalendarVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    int iterations = 1;
    std::optional<QDateTime> base;
    std::vector<std::string_view> expressions;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        if (arg == "--") {
            // After "--" an argument is an expression even when it begins with "-".
            expressions.insert(expressions.end(), arguments.begin() + static_cast<long>(i) + 1,
                               arguments.end());
            break;
        }
        if (!arg.starts_with('-') || arg == "-") {
            expressions.push_back(arg);
            continue;
        }
        // --name=value or --name value.
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Only the first "=" splits. "--iterations=" gives a value that is present but empty, so
        // ReadCount refuses it and the next argument is not taken instead.
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const bool isIterations = name == "--iterations";
        const bool isBase = name == "--base-time";
        if (!isIterations && !isBase)
            return CtlUsageError(context, kVerb, "unrecognized option '" + std::string(arg) + "'");
        if (!value) {
            if (i + 1 == arguments.size())
                return CtlUsageError(context, kVerb,
                                     "option '" + std::string(name) + "' requires an argument");
            // Moving i past the value keeps the loop from reading it again as an expression.
            value = arguments[++i];
        }
        if (isIterations) {
            const auto count = ReadCount(*value);
            if (!count)
                return CtlUsageError(context, kVerb,
                                     "'" + std::string(*value) +
                                         "' is not a number of iterations from 1 to " +
                                         std::to_string(kMaxIterations));
            iterations = *count;
        } else {
            base = ReadBaseTime(*value);
            if (!base)
                return CtlUsageError(context, kVerb,
                                     "'" + std::string(*value) +
                                         "' is not an ISO 8601 time with an offset, such as "
                                         "2027-01-04T09:00:00+01:00");
        }
    }
    if (expressions.empty()) return CtlUsageError(context, kVerb, "missing expression");

    // The clock is read once, so all expressions count from the same moment.
    const QDateTime from = base ? *base : context.clock.Now();
    int status = kCtlSuccess;
    for (const std::string_view expression : expressions) {
        const CalendarParse parsed = ParseCalendarEvent(expression);
        if (!parsed.event) {
            context.err << kCtlProgram << ' ' << kVerb << ": \"" << expression
                        << "\": " << parsed.error.message << " (column " << parsed.error.column
                        << ")\n";
            // A later expression that parses does not set the status back.
            status = kCtlFailure;
            continue;
        }
        context.out << "Normalized form: " << NormalizedCalendar(*parsed.event) << '\n';
        QDateTime after = from;
        for (int n = 0; n < iterations; ++n) {
            const auto next = NextCalendarMoment(*parsed.event, after, context.zone);
            // An expression may have no further moment, such as one for a date already past; fewer
            // lines are then printed and the status stays as it is.
            if (!next) break;
            context.out << IsoText(*next) << '\n';
            after = *next;
        }
    }
    return status;
}

} // namespace cronsage
