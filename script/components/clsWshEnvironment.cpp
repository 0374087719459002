/*
 * Gives scripts the live environment of the process: reads, writes and removals go straight to the
 * C library, with no copy kept in the object. Separate objects therefore show the same variables,
 * and clsWshShell::expandEnvironment() sees what was set here. Only a For Each works on a copy,
 * taken when the loop's enumerator is made.
 */
#include "script/components/clsWshEnvironment.h"

#include "base/Utf.h"
#include "script/core/AutomationErrors.h"
#include "script/core/VariantOps.h"

#include <array>
#include <cstdlib>
#include <vector>

// POSIX leaves this declaration to the program. It must stay outside the namespace, or it would
// name a different variable.
extern char** environ;

namespace cronsage {

namespace {

enum : DispId { kItem = kDispIdValue, kCount = 1, kRemove };

constexpr std::array kMembers{
    MemberInfo{u"Item", kItem, false},
    MemberInfo{u"Count", kCount, false},
    MemberInfo{u"Remove", kRemove, true},
};

std::vector<std::u16string> entries() {
    std::vector<std::u16string> out;
    // environ itself can be null once the environment has been cleared, hence the test of e before
    // *e.
    for (char** e = environ; e && *e; ++e)
        out.push_back(utf8ToUtf16(*e));
    return out;
}

class EntryEnumerator final : public Enumerator {
public:
    bool next(Variant& item) override {
        if (at_ >= all_.size()) return false;
        item = Variant::string(all_[at_++]);
        return true;
    }

private:
    // Filled once at construction, so variables set or removed inside the loop neither shift at_
    // nor show up in it.
    std::vector<std::u16string> all_ = entries();
    size_t at_ = 0;
};

} // namespace

std::span<const MemberInfo> clsWshEnvironment::members() const {
    return kMembers;
}

ScriptError clsWshEnvironment::newEnum(std::unique_ptr<Enumerator>& out) {
    out = std::make_unique<EntryEnumerator>();
    return {};
}

ScriptError clsWshEnvironment::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                      Variant& result) {
    bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    switch (id) {
    case kItem: {
        std::u16string name;
        if (ScriptError e = argText(args, 0, name)) return e;
        std::string key = utf16ToUtf8(name);
        // setenv takes neither an empty name nor one with '=', so both are refused before reading
        // or writing.
        if (key.empty() || key.find('=') != std::string::npos)
            return ScriptError(autoErr::kInvalidCall);
        if (put) {
            if (args.size() < 2) return ScriptError(autoErr::kWrongArgCount);
            std::u16string value;
            // On a put the new value is the last argument, behind the name.
            if (ScriptError e = argText(args, args.size() - 1, value)) return e;
            setenv(key.c_str(), utf16ToUtf8(value).c_str(), 1);
            return {};
        }
        const char* value = std::getenv(key.c_str());
        // An unset variable reads as an empty string, so a script cannot tell it from one set to
        // nothing.
        result = Variant::string(utf8ToUtf16(value ? value : ""));
        return {};
    }
    case kCount:
        if (put) return ScriptError(autoErr::kWrongArgCount);
        result = Variant::long_(static_cast<int32_t>(entries().size()));
        return {};
    case kRemove: {
        std::u16string name;
        if (ScriptError e = argText(args, 0, name)) return e;
        // Removing a name that is not set is no error.
        unsetenv(utf16ToUtf8(name).c_str());
        return {};
    }
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

} // namespace cronsage
