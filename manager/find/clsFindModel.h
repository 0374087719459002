#pragma once

// The find window's search and replace as pure steps on the editor's text:
// the text with CR LF line ends and a selection counted in UTF-16 units on
// it, as the code editor gives them. Each step takes the text, the current
// selection and the options the window shows, and answers with the selection
// or the edit to make; the model keeps what must survive between presses.

#include <QString>
#include <optional>

namespace cronsage {

// A 0-based start and a length in UTF-16 units on the CR LF text.
struct TextSelection {
    int start = 0;
    int length = 0;
    friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

// The direction list's entries by index; None is no entry chosen.
enum class FindDirection { None = -1, All = 0, Down = 1, Up = 2 };
// "A&ll Text" or "Selected &Text".
enum class FindScope { AllText, SelectedText };

struct FindOptions {
    QString what; // the find text
    QString with; // the replacement
    bool matchCase = false;
    FindScope scope = FindScope::AllText;
    FindDirection direction = FindDirection::Down;
};

enum class FindOutcome { Found, NotFound, NoDirection };

struct FindResult {
    FindOutcome outcome = FindOutcome::NotFound;
    TextSelection selection; // the match when found
};

// Replace range of the text by text; afterwards the selection is after.
struct TextEdit {
    TextSelection range;
    QString text;
    TextSelection after;
};

class clsFindModel {
public:
    // The state of a freshly opened window: "All" turns forward first and
    // nothing is captured.
    void Reset();

    // Forgets the captured selection: the next search in "Selected &Text"
    // mode captures the editor's selection afresh.
    void ClearCaptured();

    // Whether the "All" direction currently walks forward.
    bool AllForward() const { return allForward_; }
    // The selection the first search in "Selected &Text" mode took; both 0
    // when nothing is captured.
    TextSelection Captured() const { return captured_; }
    // The part of the captured selection still to be searched.
    TextSelection Scope() const { return scope_; }

    // One search step from the current selection: the match, or none. An
    // empty find text matches nowhere.
    std::optional<TextSelection> FindText(const QString& text, TextSelection selection,
                                          bool forward, const FindOptions& options);

    // A search by the chosen direction. "All" turns at either end of the
    // searched text and tries once more the other way from the current
    // selection before it misses.
    FindResult FindNext(const QString& text, TextSelection selection, const FindOptions& options);

    // Whether the selected text is the find text under the case rule; never
    // for an empty find text.
    static bool Matches(const QString& selected, const FindOptions& options);

    // The text with every occurrence of the find text replaced, left to
    // right without overlaps; unchanged for an empty find text. position, if
    // given, moves with the text around it (one inside an occurrence goes to
    // the start of its replacement).
    static QString ReplaceEvery(const QString& text, const FindOptions& options, int* count,
                                int* position = nullptr);

    // "&Replace": the edit that replaces the selection when it is the find
    // text, none otherwise. The selection after it is where the next search
    // starts: past the inserted text going forward, before it going back, so
    // a replacement that contains the find text is never found again.
    std::optional<TextEdit> Replace(const QString& text, TextSelection selection,
                                    const FindOptions& options);

    // "Replace &All": the edit over the whole text, the caret kept where it
    // was in the text around it; or over the captured selection (else the
    // current one) in "Selected &Text" mode, which then stays selected and
    // captured; none when nothing would change. count: how many occurrences
    // were replaced.
    std::optional<TextEdit> ReplaceAll(const QString& text, TextSelection selection,
                                       const FindOptions& options, int* count = nullptr);

private:
    bool Forward(const FindOptions& options) const;
    // Where "All" searches the captured selection after turning: the part
    // beyond the current selection in the new direction, or all of it when
    // the selection lies outside.
    TextSelection TurnedScope(TextSelection selection) const;
    // Keeps the captured selection and the scope on the same characters after
    // range was replaced by a text of newLength units.
    void FollowEdit(TextSelection range, int newLength);

    bool allForward_ = true;
    TextSelection captured_;
    TextSelection scope_;
};

} // namespace cronsage
