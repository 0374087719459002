/*
 * Implements the regular expression object and its result objects as Dispatch classes over PCRE2;
 * members are looked up by name and called by id. Assigning a property only stores it: the first
 * Test, Execute or Replace compiles the pattern, and the code is kept until the pattern or a flag
 * that affects compiling changes. Execute and Replace walk the matches through forEachMatch, which
 * calls next repeatedly, while Test calls next once. compile must have succeeded before next runs.
 * Match texts are copied out of the subject, so results do not depend on the expression object
 * afterwards.
 */
#include "script/vbscript/clsRegExp.h"

// Has to stand before pcre2.h: it makes the generic pcre2_ names mean the 16-bit functions, which
// work on the code units of std::u16string.
#define PCRE2_CODE_UNIT_WIDTH 16
#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptErrors.h"

#include <pcre2.h>
#include <vector>

namespace cronsage {
namespace {

constexpr int32_t kRegexSyntaxError = vbsErr::kRegExpSyntax;
// "Out of stack space": backtracking ran away.
constexpr int32_t kRegexBudgetExceeded = vbsErr::kOutOfStack;

// A member table entry: name and id.
struct MemberName {
    const char16_t* name;
    DispId id;
};

// Names compare without regard to case. An unknown name gives kDispIdUnknown, and the caller
// decides whether that is an error.
DispId findMember(std::u16string_view name, std::span<const MemberName> members) {
    for (const MemberName& m : members)
        if (equalsNoCase(name, m.name)) return m.id;
    return kDispIdUnknown;
}

bool isPut(InvokeKind k) {
    return k == InvokeKind::PropertyPut || k == InvokeKind::PropertyPutRef;
}

// Indexes count from 0: with a count of 3, 0 to 2 pass while -1 and 3 fail, and with a count of 0
// every index fails. out is written only on success.
ScriptError indexArg(std::span<Variant> args, size_t count, size_t& out) {
    if (args.size() != 1) return ScriptError(vbsErr::kWrongArgCount);
    int32_t i;
    if (ScriptError e = toLong(args[0], i)) return e;
    if (i < 0 || static_cast<size_t>(i) >= count) return ScriptError(vbsErr::kInvalidCall);
    out = static_cast<size_t>(i);
    return {};
}

// Enumerates a snapshot of values.
class ValueEnum final : public Enumerator {
public:
    explicit ValueEnum(std::vector<Variant> items) : items_(std::move(items)) {}
    bool next(Variant& item) override {
        // At the end item keeps whatever the caller had in it.
        if (pos_ >= items_.size()) return false;
        item = items_[pos_++];
        return true;
    }

private:
    std::vector<Variant> items_;
    size_t pos_ = 0;
};

// ---- SubMatches and Matches ----------------------------------------------------

// A read-only indexed list: the SubMatches of a match and the Matches of an
// Execute differ only in the type name they report.
class clsValueList final : public Dispatch {
public:
    clsValueList(std::vector<Variant> items, std::u16string typeName)
        : items_(std::move(items)), typeName_(std::move(typeName)) {}

    DispId getIdOfName(std::u16string_view name) override {
        // Item has the id of the default member, so list(i) and list.Item(i) take the same path
        // through invoke.
        static const MemberName members[] = {{u"Item", kDispIdValue}, {u"Count", 1}};
        return findMember(name, members);
    }
    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override {
        if (isPut(kind)) return ScriptError(vbsErr::kNoSuchMember);
        if (id == kDispIdValue) {
            size_t i = 0;
            if (ScriptError e = indexArg(args, items_.size(), i)) return e;
            result = items_[i];
            return {};
        }
        if (id == 1) {
            if (!args.empty()) return ScriptError(vbsErr::kWrongArgCount);
            result = Variant::long_(static_cast<int32_t>(items_.size()));
            return {};
        }
        return ScriptError(vbsErr::kNoSuchMember);
    }
    std::u16string typeName() const override { return typeName_; }
    ScriptError newEnum(std::unique_ptr<Enumerator>& out) override {
        // The enumerator gets its own copy of the values, so it does not need this list to stay
        // alive during the loop.
        out = std::make_unique<ValueEnum>(items_);
        return {};
    }

private:
    std::vector<Variant> items_;
    std::u16string typeName_;
};

// ---- Match ---------------------------------------------------------------------

class clsMatch final : public Dispatch {
public:
    clsMatch(std::u16string value, int32_t firstIndex, std::vector<Variant> subs)
        : value_(std::move(value)), firstIndex_(firstIndex), subs_(std::move(subs)) {}

    DispId getIdOfName(std::u16string_view name) override {
        static const MemberName members[] = {
            {u"Value", kDispIdValue}, {u"FirstIndex", 1}, {u"Length", 2}, {u"SubMatches", 3}};
        return findMember(name, members);
    }
    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override {
        if (isPut(kind)) return ScriptError(vbsErr::kNoSuchMember);
        if (id == 3 && !args.empty()) {
            // m.SubMatches(i): the index goes to the collection's default member.
            clsValueList subs(subs_, u"ISubMatches");
            // A list on the stack is enough here: invoke puts the element into result and keeps no
            // reference to the list.
            return subs.invoke(kDispIdValue, InvokeKind::PropertyGet, args, result);
        }
        // Only SubMatches takes an argument, and that case has returned above.
        if (!args.empty()) return ScriptError(vbsErr::kWrongArgCount);
        switch (id) {
        case kDispIdValue:
            result = Variant::string(value_);
            return {};
        case 1:
            result = Variant::long_(firstIndex_);
            return {};
        case 2:
            // Counted in UTF-16 code units, as FirstIndex is, so a character stored as a surrogate
            // pair counts as 2.
            result = Variant::long_(static_cast<int32_t>(value_.size()));
            return {};
        case 3: {
            // Each read builds a new list, so two reads give separate objects with the same
            // contents.
            Ref<Dispatch> s(new clsValueList(subs_, u"ISubMatches"));
            result = Variant::object(s.get());
            return {};
        }
        default:
            return ScriptError(vbsErr::kNoSuchMember);
        }
    }
    std::u16string typeName() const override { return u"IMatch2"; }

private:
    std::u16string value_;
    int32_t firstIndex_;
    std::vector<Variant> subs_;
};

// ---- RegExp --------------------------------------------------------------------

enum RegExpMember : DispId {
    kPattern = 1,
    kGlobal,
    kIgnoreCase,
    kMultiline,
    kTest,
    kExecute,
    kReplace,
};

class clsRegExp final : public Dispatch {
public:
    ~clsRegExp() override { freeCode(); }

    DispId getIdOfName(std::u16string_view name) override {
        static const MemberName members[] = {
            {u"Pattern", kPattern},     {u"Global", kGlobal}, {u"IgnoreCase", kIgnoreCase},
            {u"Multiline", kMultiline}, {u"Test", kTest},     {u"Execute", kExecute},
            {u"Replace", kReplace}};
        return findMember(name, members);
    }

    std::u16string typeName() const override { return u"IRegExp2"; }

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override {
        switch (id) {
        case kPattern:
            if (isPut(kind)) {
                if (args.size() != 1) return ScriptError(vbsErr::kWrongArgCount);
                std::u16string p;
                // Converted into a temporary, so a failed conversion leaves the old pattern and
                // its compiled code in place.
                if (ScriptError e = toString(args[0], p)) return e;
                pattern_ = std::move(p);
                // The next compile then starts from the new pattern. A syntax error in it appears
                // at Test, Execute or Replace, not at this assignment.
                freeCode();
                return {};
            }
            if (!args.empty()) return ScriptError(vbsErr::kWrongArgCount);
            result = Variant::string(pattern_);
            return {};
        case kGlobal:
        case kIgnoreCase:
        case kMultiline: {
            bool& flag = id == kGlobal ? global_ : id == kIgnoreCase ? ignoreCase_ : multiline_;
            if (isPut(kind)) {
                if (args.size() != 1) return ScriptError(vbsErr::kWrongArgCount);
                bool v;
                if (ScriptError e = toBoolean(args[0], v)) return e;
                // Global only steers forEachMatch and is not a compile option, so changing it
                // keeps the compiled code. So does assigning a flag the value it already has.
                if (flag != v && id != kGlobal) freeCode();
                flag = v;
                return {};
            }
            if (!args.empty()) return ScriptError(vbsErr::kWrongArgCount);
            result = Variant::boolean(flag);
            return {};
        }
        case kTest:
        case kExecute:
        case kReplace: {
            if (isPut(kind)) return ScriptError(vbsErr::kNoSuchMember);
            if (args.size() != (id == kReplace ? 2u : 1u))
                return ScriptError(vbsErr::kWrongArgCount);
            std::u16string subject;
            if (ScriptError e = toString(args[0], subject)) return e;
            // Comes after the subject's conversion, so when both would fail the conversion error
            // is the one reported.
            if (ScriptError e = compile()) return e;
            if (id == kTest) return test(subject, result);
            if (id == kExecute) return execute(subject, result);
            std::u16string replacement;
            // The replacement is text by the automation rule, where True is "-1".
            if (args[1].type() == VarType::Boolean)
                replacement = args[1].asBoolean() ? u"-1" : u"0";
            else if (ScriptError e = toString(args[1], replacement))
                return e;
            return replace(subject, replacement, result);
        }
        default:
            return ScriptError(vbsErr::kNoSuchMember);
        }
    }

private:
    // Offsets count code units and the end is exclusive. The whole match is start and end, so
    // groups[0] is group 1.
    struct Found {
        size_t start, end;
        std::vector<std::pair<size_t, size_t>> groups; // npos start: unset
    };

    void freeCode() {
        if (match_) pcre2_match_data_free(match_);
        if (code_) pcre2_code_free(code_);
        // compile takes a null code_ as the sign to build again, and a repeated call of freeCode
        // finds nothing left to free.
        match_ = nullptr;
        code_ = nullptr;
    }

    ScriptError compile() {
        if (code_) return {};
        // The script language's expressions follow JavaScript's rules: $ only at
        // the very end, \u escapes, unset back references match nothing.
        uint32_t options = PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF;
        if (ignoreCase_) options |= PCRE2_CASELESS;
        if (multiline_) options |= PCRE2_MULTILINE;
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        // The length is passed explicitly, so a zero unit inside the pattern belongs to it and
        // does not end it.
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(),
                              options, &errorCode, &errorOffset, nullptr);
        // Any failure to compile is reported as a syntax error. code_ stays null, so the next call
        // tries again.
        if (!code_) return ScriptError(kRegexSyntaxError);
        // Sized from the pattern, so the offset vector has room for all groups, as the loop in
        // next requires.
        match_ = pcre2_match_data_create_from_pattern(code_, nullptr);
        return {};
    }

    // Next match at or after `from`; false at the end. A pattern that runs
    // away (catastrophic backtracking) ends in an error, not a hang.
    ScriptError next(const std::u16string& s, size_t from, Found& f, bool& found) {
        found = false;
        // After an empty match at the very end, forEachMatch asks for size + 1 and the walk ends
        // here. A start equal to size is still searched, because an empty match can sit there.
        if (from > s.size()) return {};
        // The whole subject is passed with a start offset, not a substring, so ^ and lookbehind
        // still see the text before `from`.
        const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), from, 0,
                                   match_, matchContext());
        if (rc == PCRE2_ERROR_NOMATCH) return {};
        // The other negative codes share this error, not just the one for the match limit.
        if (rc < 0) return ScriptError(kRegexBudgetExceeded);
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(match_);
        uint32_t groups = 0;
        pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &groups);
        f.start = ov[0];
        f.end = ov[1];
        f.groups.clear();
        for (uint32_t g = 1; g <= groups; ++g) {
            // rc is one more than the highest group that took part. For (a)|(b)|(c) on "b" it is
            // 3: group 1 is unset by its offset, group 3 because 3 < 3 is false.
            if (static_cast<int>(g) < rc && ov[2 * g] != PCRE2_UNSET)
                f.groups.emplace_back(ov[2 * g], ov[2 * g + 1]);
            else
                f.groups.emplace_back(std::u16string::npos, 0);
        }
        found = true;
        return {};
    }

    pcre2_match_context* matchContext() {
        struct Ctx {
            pcre2_match_context* p = pcre2_match_context_create(nullptr);
            // The limit applies to one pcre2_match call, so a walk over many matches gets the full
            // allowance for each of them.
            Ctx() { pcre2_set_match_limit(p, 2'000'000); }
            ~Ctx() { pcre2_match_context_free(p); }
        };
        // One context per thread, made at its first match and reused, so threads do not share it
        // and matches do not each allocate one.
        static thread_local Ctx ctx;
        return ctx.p;
    }

    // Walks the matches (one unless Global), calling f for each.
    template <class F> ScriptError forEachMatch(const std::u16string& s, F&& f) {
        // With a* on "ba" and Global set, the empty match at 0 moves pos to 1, "a" moves it to 2,
        // and the empty match at 2 moves it to 3. That is past the size of 2, so next finds no
        // more.
        size_t pos = 0;
        Found m;
        for (;;) {
            bool found;
            if (ScriptError e = next(s, pos, m, found)) return e;
            if (!found) break;
            // An error from the callback ends the walk at once; the size limits in execute and
            // replace rely on this.
            if (ScriptError e = f(m)) return e;
            if (!global_) break;
            // After an empty match the search moves on by one unit.
            pos = m.end > m.start ? m.end : m.end + 1;
        }
        return {};
    }

    ScriptError test(const std::u16string& s, Variant& result) {
        Found m;
        bool found;
        // The search starts at 0 on every call and ignores Global, so repeated tests of the same
        // text give the same answer.
        if (ScriptError e = next(s, 0, m, found)) return e;
        result = Variant::boolean(found);
        return {};
    }

    ScriptError execute(const std::u16string& s, Variant& result) {
        std::vector<Variant> items;
        ScriptError err = forEachMatch(s, [&](const Found& m) {
            // An unset group is added as a default Variant and a group that matched no text as an
            // empty string. Nothing is left out, so index i is group i + 1.
            std::vector<Variant> subs;
            for (const auto& g : m.groups)
                subs.push_back(g.first == std::u16string::npos
                                   ? Variant()
                                   : Variant::string(s.substr(g.first, g.second - g.first)));
            Ref<Dispatch> match(new clsMatch(s.substr(m.start, m.end - m.start),
                                             static_cast<int32_t>(m.start), std::move(subs)));
            items.push_back(Variant::object(match.get()));
            return items.size() > kMaxArrayLength ? ScriptError(vbsErr::kOutOfMemory)
                                                  : ScriptError();
        });
        if (err) return err;
        // Without a match the list is empty and its Count is 0; that is not an error.
        Ref<Dispatch> matches(new clsValueList(std::move(items), u"IMatchCollection2"));
        result = Variant::object(matches.get());
        return {};
    }

    ScriptError replace(const std::u16string& s, const std::u16string& with, Variant& result) {
        std::u16string out;
        // End of the last match already handled. Replacing b by x in "abcb" with Global set
        // appends "a" and "x", sets copied to 2, then appends "c" and "x" and sets it to 4, which
        // gives "axcx".
        size_t copied = 0;
        ScriptError err = forEachMatch(s, [&](const Found& m) {
            out.append(s, copied, m.start - copied);
            expand(s, with, m, out);
            copied = m.end;
            // Tested after each match, because $` and $' can add nearly the whole subject every
            // time.
            return out.size() > kMaxTextLength ? ScriptError(vbsErr::kOutOfMemory) : ScriptError();
        });
        if (err) return err;
        // Appends the rest after the last match. Without a match copied is still 0, so the result
        // is the subject unchanged.
        out.append(s, copied, std::u16string::npos);
        result = Variant::string(std::move(out));
        return {};
    }

    // $1..$99, $&, $`, $' and $$ in the replacement text.
    static void expand(const std::u16string& s, const std::u16string& with, const Found& m,
                       std::u16string& out) {
        for (size_t i = 0; i < with.size(); ++i) {
            const char16_t c = with[i];
            // A $ at the very end has no unit after it to select anything, so it is plain text.
            if (c != u'$' || i + 1 >= with.size()) {
                out.push_back(c);
                continue;
            }
            const char16_t n = with[i + 1];
            if (n == u'$') {
                out.push_back(u'$');
                ++i;
            } else if (n == u'&') {
                out.append(s, m.start, m.end - m.start);
                ++i;
            } else if (n == u'`') {
                out.append(s, 0, m.start);
                ++i;
            } else if (n == u'\'') {
                out.append(s, m.end, std::u16string::npos);
                ++i;
            } else if (n >= u'0' && n <= u'9') {
                size_t g = n - u'0';
                size_t used = 1;
                if (i + 2 < with.size() && with[i + 2] >= u'0' && with[i + 2] <= u'9') {
                    const size_t g2 = g * 10 + (with[i + 2] - u'0');
                    // Two digits count only if such a group exists. With 12 groups $10 is group
                    // 10; with 3 groups it is group 1 followed by the text 0.
                    if (g2 >= 1 && g2 <= m.groups.size()) {
                        g = g2;
                        used = 2;
                    }
                }
                if (g >= 1 && g <= m.groups.size()) {
                    const auto& grp = m.groups[g - 1];
                    // An unset group adds nothing, but its reference is still consumed.
                    if (grp.first != std::u16string::npos)
                        out.append(s, grp.first, grp.second - grp.first);
                    // Leaves i on the last digit used; the loop's own step then moves past it.
                    i += used;
                } else {
                    // Only the $ is written and i stays on it, so the digits follow as ordinary
                    // text: with 2 groups, $7 stays $7.
                    out.push_back(c); // not a group: the text stays as written
                }
            } else {
                out.push_back(c);
            }
        }
    }

    std::u16string pattern_;
    bool global_ = false;
    bool ignoreCase_ = false;
    bool multiline_ = false;
    // Owned by this object and built from pattern_ and the two compile flags; a change to those
    // has to go through freeCode, or matching would go on with the old settings.
    pcre2_code* code_ = nullptr;
    pcre2_match_data* match_ = nullptr;
};

} // namespace

Ref<Dispatch> createRegExp() {
    return Ref<Dispatch>(new clsRegExp());
}

} // namespace cronsage
