/*
 * Works out searches and replacements as positions and new strings, without touching an editor.
 * FindNext picks a direction and lets FindText take one step; Replace and ReplaceAll return an
 * edit for the caller to carry out. In the whole text a step starts from the selection passed in,
 * but in selected-text mode the first search stores that selection in captured_ and later ones use
 * up scope_, the part left over. A returned edit must be applied before the next call, because the
 * stored positions already count on it.
 */
#include "manager/find/clsFindModel.h"

#include <QStringView>
#include <algorithm>

namespace cronsage {

namespace {

Qt::CaseSensitivity CaseOf(const FindOptions& options) {
    return options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// The selection moved onto the text: a stale or foreign selection never
// reaches past either end.
TextSelection Clamped(TextSelection selection, int total) {
    // The start is fitted first, so total - start is never negative: in a text of 10, {8, 5}
    // becomes {8, 2} and {12, 3} becomes {10, 0}.
    const int start = std::clamp(selection.start, 0, total);
    return {start, std::clamp(selection.length, 0, total - start)};
}

} // namespace

void clsFindModel::Reset() {
    allForward_ = true;
    captured_ = {};
    scope_ = {};
}

void clsFindModel::ClearCaptured() {
    captured_ = {};
    scope_ = {};
}

bool clsFindModel::Forward(const FindOptions& options) const {
    switch (options.direction) {
    case FindDirection::Up:
        return false;
    case FindDirection::All:
        return allForward_;
    case FindDirection::Down:
    case FindDirection::None:
        break;
    }
    return true;
}

std::optional<TextSelection> clsFindModel::FindText(const QString& text, TextSelection selection,
                                                    bool forward, const FindOptions& options) {
    const int total = static_cast<int>(text.size());
    const Qt::CaseSensitivity cs = CaseOf(options);
    const QStringView what(options.what);
    const QStringView all(text);

    if (options.scope == FindScope::SelectedText) {
        // An all-zero pair means nothing captured. The capture comes before the test for an empty
        // find text, so even such a search fixes the selection.
        if (captured_ == TextSelection{}) {
            captured_ = selection;
            scope_ = selection;
        }
        const TextSelection scope = Clamped(scope_, total);
        if (what.isEmpty()) return std::nullopt;
        const QStringView searched = all.mid(scope.start, scope.length);
        const qsizetype found = forward ? searched.indexOf(what, 0, cs)
                                        : searched.lastIndexOf(what, searched.size(), cs);
        if (found < 0) return std::nullopt;
        const int at = static_cast<int>(found);
        // The two directions leave different remainders. With "aaaa" captured from 0 and "aa"
        // sought, forward finds 0, leaves {1, 3} and next finds the overlapping match at 1;
        // backward finds 2, leaves {0, 2} and next finds 0.
        if (forward) {
            // The next search starts one character into this match.
            scope_ = {scope.start + at + 1, scope.length - at - 1};
        } else {
            scope_ = {scope.start, at};
        }
        return TextSelection{scope.start + at, static_cast<int>(what.size())};
    }

    captured_ = {};
    scope_ = {};
    if (what.isEmpty()) return std::nullopt;
    // The current selection is left out both ways. With {4, 3} selected, forward looks from 7 on
    // and backward takes only matches that end at or before 4.
    const TextSelection current = Clamped(selection, total);
    qsizetype found = -1;
    if (forward) {
        found = all.indexOf(what, current.start + current.length, cs);
    } else {
        const QStringView before = all.left(current.start);
        found = before.lastIndexOf(what, before.size(), cs);
    }
    if (found < 0) return std::nullopt;
    return TextSelection{static_cast<int>(found), static_cast<int>(what.size())};
}

FindResult clsFindModel::FindNext(const QString& text, TextSelection selection,
                                  const FindOptions& options) {
    std::optional<TextSelection> match;
    switch (options.direction) {
    case FindDirection::None:
        return {FindOutcome::NoDirection, {}};
    case FindDirection::Down:
        match = FindText(text, selection, true, options);
        break;
    case FindDirection::Up:
        match = FindText(text, selection, false, options);
        break;
    case FindDirection::All:
        match = FindText(text, selection, allForward_, options);
        // allForward_ must flip before TurnedScope, which reads it as the new direction, and it
        // stays flipped even when the second search misses too. In whole-text mode FindText drops
        // the scope set here.
        if (!match) {
            // Turn at the end and search the other way from the current
            // selection, as the whole text is, so the match just found is
            // not found once more.
            allForward_ = !allForward_;
            scope_ = TurnedScope(selection);
            match = FindText(text, selection, allForward_, options);
        }
        break;
    }
    if (!match) return {FindOutcome::NotFound, {}};
    return {FindOutcome::Found, *match};
}

// In selected-text mode the first search has filled captured_ by now. With {10, 20} captured and
// {14, 3} selected, turning back gives {10, 4} and turning forward {15, 15}.
TextSelection clsFindModel::TurnedScope(TextSelection selection) const {
    const int capturedEnd = captured_.start + captured_.length;
    if (selection.start < captured_.start || selection.start + selection.length > capturedEnd)
        return captured_;
    if (!allForward_) return {captured_.start, selection.start - captured_.start};
    // Forward from one character into a match, as successive finds go.
    const int from = selection.start + (selection.length > 0 ? 1 : 0);
    return {from, capturedEnd - from};
}

bool clsFindModel::Matches(const QString& selected, const FindOptions& options) {
    return !options.what.isEmpty() && selected.compare(options.what, CaseOf(options)) == 0;
}

QString clsFindModel::ReplaceEvery(const QString& text, const FindOptions& options, int* count,
                                   int* position) {
    int replaced = 0;
    QString result;
    // The original position is kept because at and end count in the old text while *position
    // already shifts. Replacing "foo" by "quux" in "foo bar foo", position 5 becomes 6; position
    // 9, inside the second match, stays 9, where the second "quux" begins.
    const int where = position ? *position : 0;
    if (!options.what.isEmpty()) {
        const Qt::CaseSensitivity cs = CaseOf(options);
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(options.what, 0, cs); at >= 0;
             at = text.indexOf(options.what, from, cs)) {
            result += QStringView(text).mid(from, at - from);
            const qsizetype end = at + options.what.size();
            if (position && end <= where)
                *position += static_cast<int>(options.with.size() - options.what.size());
            else if (position && at < where)
                *position = static_cast<int>(result.size());
            result += options.with;
            from = end;
            ++replaced;
        }
        result += QStringView(text).mid(from);
    }
    if (count) *count = replaced;
    // The count decides, not the result: an empty result is right when everything was replaced by
    // nothing, but for an empty find text it was never built.
    return replaced > 0 ? result : text;
}

// range counts in the text before the edit. After a forward find of {14, 3} in a capture of {10,
// 20} the scope is {15, 15}; inserting 5 characters makes them {10, 22} and {19, 13}, so the
// inserted text is not searched.
void clsFindModel::FollowEdit(TextSelection range, int newLength) {
    if (captured_ == TextSelection{}) return;
    const int rangeEnd = range.start + range.length;
    if (range.start < captured_.start || rangeEnd > captured_.start + captured_.length) return;
    const int delta = newLength - range.length;
    captured_.length += delta;
    // A scope end inside the replaced characters keeps before them, a scope
    // start inside them moves past the inserted text.
    auto follow = [&](int position, bool isStart) {
        if (position >= rangeEnd) return position + delta;
        if (position > range.start) return isStart ? range.start + newLength : range.start;
        return position;
    };
    const int start = follow(scope_.start, true);
    const int end = follow(scope_.start + scope_.length, false);
    // If both ends lay inside the replaced characters, the end now comes before the start, and the
    // length becomes 0.
    scope_ = {start, std::max(0, end - start)};
}

std::optional<TextEdit> clsFindModel::Replace(const QString& text, TextSelection selection,
                                              const FindOptions& options) {
    const TextSelection range = Clamped(selection, static_cast<int>(text.size()));
    if (!Matches(text.mid(range.start, range.length), options)) return std::nullopt;
    const int inserted = static_cast<int>(options.with.size());
    const TextSelection after =
        Forward(options) ? TextSelection{range.start + inserted, 0} : TextSelection{range.start, 0};
    FollowEdit(range, inserted);
    return TextEdit{range, options.with, after};
}

std::optional<TextEdit> clsFindModel::ReplaceAll(const QString& text, TextSelection selection,
                                                 const FindOptions& options, int* replaced) {
    const int total = static_cast<int>(text.size());
    int count = 0;
    if (replaced) *replaced = 0;
    if (options.scope == FindScope::AllText) {
        int caret = Clamped(selection, total).start;
        QString result = ReplaceEvery(text, options, &count, &caret);
        if (replaced) *replaced = count;
        if (count == 0) return std::nullopt;
        return TextEdit{{0, total}, std::move(result), {caret, 0}};
    }
    // A captured selection is worked on again whatever its start, also one
    // at the very first character.
    const TextSelection region = Clamped(captured_.length > 0 ? captured_ : selection, total);
    QString result = ReplaceEvery(text.mid(region.start, region.length), options, &count);
    if (replaced) *replaced = count;
    if (count == 0) return std::nullopt;
    // The size must be read before result is moved into the edit. A region {5, 10} that grows to
    // 12 characters is captured as {5, 12}, so another press covers all the new text.
    const TextSelection after{region.start, static_cast<int>(result.size())};
    captured_ = after;
    scope_ = after;
    return TextEdit{region, std::move(result), after};
}

} // namespace cronsage
