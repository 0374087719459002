#pragma once

// The one message-box routine of every program. What a box looks like is
// the program's choice of face: a dialog in the manager, a prompt on a
// terminal, a line in the log for the service; tests script the answers.

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

// Buttons.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
// Icons.
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
// Which button is the default.
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
// Answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

struct MessageBoxRequest {
    std::string text;
    std::string title;
    int buttons = vbOKOnly; // vbOKOnly ... vbRetryCancel
    int icon = 0;           // 0 or vbCritical ... vbInformation
    int defaultButton = 0;  // 0-based index of the default button
};

// The answers of a button set (vbOKOnly ... vbRetryCancel), left to right;
// an unknown set is the plain OK box.
const std::vector<int>& ButtonAnswers(int buttons);

// The answer of the request's default button (vbOK for a plain box).
int DefaultAnswer(const MessageBoxRequest& box);

// The answer that does nothing when nobody can be asked: No, else Cancel,
// else the default button.
int SafeAnswer(const MessageBoxRequest& box);

class MessageBoxFace {
public:
    virtual ~MessageBoxFace() = default;
    // Shows the box and returns the button chosen (vbOK ...).
    virtual int Show(const MessageBoxRequest& box) = 0;
};

// Prints the box on a terminal and reads the answer to a question from it.
// Without a terminal to ask, a question gets the safe answer.
class TerminalMessageBoxFace final : public MessageBoxFace {
public:
    // Standard input and output, asking only when standard input is a terminal.
    TerminalMessageBoxFace();
    TerminalMessageBoxFace(std::istream& in, std::ostream& out, std::ostream& err,
                           bool interactive);
    int Show(const MessageBoxRequest& box) override;

private:
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    bool interactive_;
};

// Writes the box to standard error as one error-priority log entry and
// answers with the default button: the face of a program nobody watches.
class LogMessageBoxFace final : public MessageBoxFace {
public:
    LogMessageBoxFace();
    explicit LogMessageBoxFace(std::ostream& err, bool journalPrefix);
    int Show(const MessageBoxRequest& box) override;

    // The box as one line: title, text, line breaks shown as " | ".
    static std::string LogLine(const MessageBoxRequest& box);

private:
    std::ostream& err_;
    bool journalPrefix_;
};

// Installs the program's face and returns the one it replaces; nullptr
// restores the default, the log face.
std::shared_ptr<MessageBoxFace> SetMessageBoxFace(std::shared_ptr<MessageBoxFace> face);

// Shows a box through the program's face. buttons may also carry the icon and
// default-button values, as one combined number; an empty title becomes the
// program's name.
int MsgBox(std::string_view text, std::string_view title = {}, int buttons = vbOKOnly,
           int icon = 0);

} // namespace cronsage
