#include "shared/modMessageBox.h"

#include "base/modText.h"
#include "shared/Application.h"

#include <array>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cronsage {

namespace {

struct ButtonSet {
    int buttons;
    std::vector<int> answers; // left to right
};

const std::array<ButtonSet, 6> kButtonSets{{
    {vbOKOnly, {vbOK}},
    {vbOKCancel, {vbOK, vbCancel}},
    {vbAbortRetryIgnore, {vbAbort, vbRetry, vbIgnore}},
    {vbYesNoCancel, {vbYes, vbNo, vbCancel}},
    {vbYesNo, {vbYes, vbNo}},
    {vbRetryCancel, {vbRetry, vbCancel}},
}};

std::string_view LabelOf(int answer) {
    switch (answer) {
    case vbOK:
        return "OK";
    case vbCancel:
        return "Cancel";
    case vbAbort:
        return "Abort";
    case vbRetry:
        return "Retry";
    case vbIgnore:
        return "Ignore";
    case vbYes:
        return "Yes";
    case vbNo:
        return "No";
    default:
        return "?";
    }
}

// Whether standard error is connected to the journal, which reads a "<n>"
// prefix as the entry's priority.
bool StderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (stream == nullptr) return false;
    struct stat st {};
    if (::fstat(STDERR_FILENO, &st) != 0) return false;
    const std::string expected = std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
                                 std::to_string(static_cast<unsigned long long>(st.st_ino));
    return expected == stream;
}

std::mutex gFaceMutex;
std::shared_ptr<MessageBoxFace> gFace;

std::shared_ptr<MessageBoxFace> CurrentFace() {
    std::lock_guard lock(gFaceMutex);
    if (!gFace) gFace = std::make_shared<LogMessageBoxFace>();
    return gFace;
}

} // namespace

const std::vector<int>& ButtonAnswers(int buttons) {
    for (const auto& set : kButtonSets) {
        if (set.buttons == buttons) return set.answers;
    }
    return kButtonSets[0].answers;
}

int DefaultAnswer(const MessageBoxRequest& box) {
    const auto& answers = ButtonAnswers(box.buttons);
    const size_t index = box.defaultButton < 0 ? 0 : static_cast<size_t>(box.defaultButton);
    return index < answers.size() ? answers[index] : answers.front();
}

int SafeAnswer(const MessageBoxRequest& box) {
    const auto& answers = ButtonAnswers(box.buttons);
    for (const int safe : {vbNo, vbCancel}) {
        for (const int answer : answers) {
            if (answer == safe) return safe;
        }
    }
    return DefaultAnswer(box);
}

TerminalMessageBoxFace::TerminalMessageBoxFace()
    : TerminalMessageBoxFace(std::cin, std::cout, std::cerr, ::isatty(STDIN_FILENO) == 1) {}

TerminalMessageBoxFace::TerminalMessageBoxFace(std::istream& in, std::ostream& out,
                                               std::ostream& err, bool interactive)
    : in_(in), out_(out), err_(err), interactive_(interactive) {}

int TerminalMessageBoxFace::Show(const MessageBoxRequest& box) {
    const bool alarming = box.icon == vbCritical || box.icon == vbExclamation;
    std::ostream& shown = alarming ? err_ : out_;
    shown << box.title << ": " << box.text << '\n';
    const auto& answers = ButtonAnswers(box.buttons);
    if (answers.size() == 1) {
        shown.flush();
        return answers.front();
    }
    if (!interactive_) {
        shown.flush();
        return SafeAnswer(box);
    }
    const int preset = DefaultAnswer(box);
    for (int attempt = 0; attempt < 5; ++attempt) {
        for (size_t i = 0; i < answers.size(); ++i) {
            const std::string_view label = LabelOf(answers[i]);
            out_ << (i == 0 ? "" : "/") << '(' << label.front() << ')' << label.substr(1);
        }
        out_ << " [" << LabelOf(preset) << "]? " << std::flush;
        std::string line;
        if (!std::getline(in_, line)) break;
        const std::string_view reply = Trimmed(line, " \t\r");
        if (reply.empty()) return preset;
        for (const int answer : answers) {
            const std::string_view label = LabelOf(answer);
            if (SameText(reply, label) || SameText(reply, label.substr(0, 1))) return answer;
        }
    }
    out_ << '\n' << std::flush;
    return SafeAnswer(box); // input closed or never understood
}

LogMessageBoxFace::LogMessageBoxFace() : LogMessageBoxFace(std::cerr, StderrIsJournal()) {}

LogMessageBoxFace::LogMessageBoxFace(std::ostream& err, bool journalPrefix)
    : err_(err), journalPrefix_(journalPrefix) {}

std::string LogMessageBoxFace::LogLine(const MessageBoxRequest& box) {
    std::string line = box.title + ": ";
    for (size_t i = 0; i < box.text.size(); ++i) {
        const char c = box.text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < box.text.size() && box.text[i + 1] == '\n') ++i;
            line += " | ";
        } else {
            line += c;
        }
    }
    return line;
}

int LogMessageBoxFace::Show(const MessageBoxRequest& box) {
    err_ << (journalPrefix_ ? "<3>" : "") << LogLine(box) << '\n' << std::flush;
    return DefaultAnswer(box);
}

std::shared_ptr<MessageBoxFace> SetMessageBoxFace(std::shared_ptr<MessageBoxFace> face) {
    std::lock_guard lock(gFaceMutex);
    std::shared_ptr<MessageBoxFace> previous = std::move(gFace);
    gFace = std::move(face);
    return previous;
}

int MsgBox(std::string_view text, std::string_view title, int buttons, int icon) {
    MessageBoxRequest box;
    box.text = std::string(text);
    box.title = title.empty() ? Application().AppTitle() : std::string(title);
    box.buttons = buttons & 0x0F;
    box.icon = (icon | buttons) & 0x70;
    box.defaultButton = ((buttons | icon) >> 8) & 0x03;
    return CurrentFace()->Show(box);
}

} // namespace cronsage
