/*
 * An automation object written for the script tests, driven through the two dispatch steps a
 * script engine uses: getIdOfName turns a member name into an id, and invoke switches on that id.
 * Properties are copied in and out of Variant slots, while methods that need more work go to the
 * helpers raiseError, makeInteger and invokeMember. Two things outlive a single object: the count
 * of live instances and one shared slot, so a test that fills the slot has to empty it before it
 * counts. The object is registered under two names that differ only in their last flag.
 */
#include "tests/script/TestComponent.h"

#include "script/core/VariantOps.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace cronsage::test {
namespace {

// Raised in the constructor and lowered in the destructor, so it shows whether references were
// really dropped. It is a plain int, so instances must not be made or destroyed on several threads
// at once.
int gLive = 0;

// Shared: one slot every instance in every engine sees, to hand an object
// from one engine to the other.
Variant& sharedSlot() {
    // Built on first use and kept until the program ends. An object left here stays referenced,
    // and so counted by liveInstances, until clearShared or another assignment replaces it.
    static Variant slot;
    return slot;
}

// Name takes the reserved default-member id, so using the object as a plain value reaches Name.
// The others count up from 1: kAdd is 2, kEcho 3, and so on to kShared.
enum : DispId {
    kName = kDispIdValue,
    kValue = 1,
    kAdd,
    kEcho,
    kSetArg,
    kChild,
    kFail,
    kRaise,
    kMake,
    kInvoke,
    kShared
};

const struct {
    const char16_t* name;
    DispId id;
} kMembers[] = {{u"Name", kName},     {u"Value", kValue},   {u"Add", kAdd},      {u"Echo", kEcho},
                {u"SetArg", kSetArg}, {u"Child", kChild},   {u"Fail", kFail},    {u"Raise", kRaise},
                {u"Make", kMake},     {u"Invoke", kInvoke}, {u"Shared", kShared}};

// Raise(number [, description [, source [, helpFile [, helpContext]]]]): fails
// with exactly that error.
ScriptError raiseError(std::span<Variant> args) {
    if (args.empty() || args.size() > 5) return ScriptError(autoErr::kWrongArgCount);
    ScriptError e;
    double n;
    if (ScriptError bad = toDouble(args[0], n)) return bad;
    // Numbers in HRESULT form may be written as unsigned (JScript's 0x8007000E).
    e.number = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(n)));
    // Optional arguments that are left out or passed as missing count as success and leave the
    // field empty, so Raise(5, , "src") sets the source without a description.
    auto text = [&](size_t i, std::u16string& out) -> ScriptError {
        return args.size() > i && !isMissing(args[i]) ? toString(args[i], out) : ScriptError();
    };
    if (ScriptError bad = text(1, e.description)) return bad;
    if (ScriptError bad = text(2, e.source)) return bad;
    if (ScriptError bad = text(3, e.helpFile)) return bad;
    if (args.size() > 4 && !isMissing(args[4]))
        if (ScriptError bad = toLong(args[4], e.helpContext)) return bad;
    return e;
}

// Make(varType, text): the integer in text as the subtype varType names (16,
// 18, 19, 20, 21), as a component returns it; 6 when it does not fit.
ScriptError makeInteger(std::span<Variant> args, Variant& result) {
    if (args.size() != 2) return ScriptError(autoErr::kWrongArgCount);
    int32_t vt;
    std::u16string text;
    if (ScriptError e = toLong(args[0], vt)) return e;
    if (ScriptError e = toString(args[1], text)) return e;
    std::string digits(text.begin(), text.end());
    // strtoll and strtoull set errno only on failure, so an older ERANGE would otherwise be taken
    // for this conversion's.
    errno = 0;
    char* end = nullptr;
    // The sign picks the parser because strtoull accepts "-1" and wraps it to a huge positive
    // number.
    const bool negative = !digits.empty() && digits[0] == '-';
    const long long s = negative ? std::strtoll(digits.c_str(), &end, 10) : 0;
    const unsigned long long u = negative ? 0 : std::strtoull(digits.c_str(), &end, 10);
    // Empty text has its own check: the parser would stop at once on the terminator and give 0.
    // Text with a tail, such as "12x", leaves end on the x and is reported as overflow too.
    if (digits.empty() || errno == ERANGE || !end || *end) return ScriptError(autoErr::kOverflow);
    // Only the limit on the parsed side is compared. For SByte, "-128" passes as s >= -128, while
    // "128" fails as u <= 127 and ends in the overflow return below the switch.
    auto within = [&](long long lo, unsigned long long hi) { return negative ? s >= lo : u <= hi; };
    switch (static_cast<VarType>(vt)) {
    case VarType::SByte:
        if (!within(INT8_MIN, INT8_MAX)) break;
        result = Variant::sbyte(static_cast<int8_t>(negative ? s : static_cast<long long>(u)));
        return {};
    case VarType::UInteger:
        // The test is on the minus sign, not the value, so "-0" is refused for the unsigned
        // subtypes as well.
        if (negative || u > UINT16_MAX) break;
        result = Variant::uinteger(static_cast<uint16_t>(u));
        return {};
    case VarType::ULong:
        if (negative || u > UINT32_MAX) break;
        result = Variant::ulong(static_cast<uint32_t>(u));
        return {};
    case VarType::LongLong:
        // strtoll has already reported anything below the minimum, so this check matters for
        // positive text: 9223372036854775808 fits u but not a signed 64-bit integer.
        if (!within(INT64_MIN, INT64_MAX)) break;
        result = Variant::longlong(negative ? s : static_cast<int64_t>(u));
        return {};
    case VarType::ULongLong:
        if (negative) break;
        result = Variant::ulonglong(u);
        return {};
    default:
        return ScriptError(autoErr::kInvalidCall);
    }
    return ScriptError(autoErr::kOverflow);
}

// Invoke(object, name, kind [, arguments ...]): calls a member of the object
// as a component holding it would; the empty name asks for the default member.
ScriptError invokeMember(std::span<Variant> args, Variant& result) {
    if (args.size() < 3) return ScriptError(autoErr::kWrongArgCount);
    // A Variant can have the object subtype and still hold no object, so both are checked before
    // the pointer is used.
    if (!args[0].isObject() || !args[0].asObject()) return ScriptError(autoErr::kObjectRequired);
    Dispatch* target = args[0].asObject();
    std::u16string name;
    int32_t kind;
    if (ScriptError e = toString(args[1], name)) return e;
    if (ScriptError e = toLong(args[2], kind)) return e;
    DispId id = target->getIdOfName(name);
    if (id == kDispIdUnknown) return ScriptError(autoErr::kNoSuchMember);
    // The arguments after the first three go into a vector of their own, which gives invoke a
    // writable span. With exactly three arguments it is empty.
    std::vector<Variant> rest(args.begin() + 3, args.end());
    return target->invoke(id, static_cast<InvokeKind>(kind), rest, result);
}

} // namespace

TestComponent::TestComponent() {
    ++gLive;
}
// Private in the class, so an instance cannot live on the stack; tests hold it through Ref.
TestComponent::~TestComponent() {
    --gLive;
}
int TestComponent::liveInstances() {
    return gLive;
}
void TestComponent::clearShared() {
    sharedSlot().clear();
}

DispId TestComponent::getIdOfName(std::u16string_view name) {
    for (const auto& m : kMembers)
        if (equalsNoCase(name, m.name)) return m.id;
    return kDispIdUnknown;
}

ScriptError TestComponent::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                  Variant& result) {
    // Let and Set style assignments are treated alike; only Child looks at what is being assigned.
    const bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    switch (id) {
    case kName:
    case kValue:
    case kChild:
    case kShared: {
        // One reference chooses the storage, so reading and writing are the same code for four
        // properties. Shared is the one whose slot lies outside the instance.
        Variant& slot = id == kName    ? name_
                        : id == kValue ? value_
                        : id == kChild ? object_
                                       : sharedSlot();
        if (put) {
            if (args.size() != 1) return ScriptError(autoErr::kWrongArgCount);
            if (id == kChild && !args[0].isObject()) return ScriptError(autoErr::kObjectRequired);
            slot = args[0];
            return {};
        }
        if (!args.empty()) return ScriptError(autoErr::kWrongArgCount);
        result = slot;
        return {};
    }
    case kAdd:
        if (put || args.size() != 2) return ScriptError(autoErr::kWrongArgCount);
        return opAdd(args[0], args[1], result);
    case kEcho:
        if (put || args.size() != 1) return ScriptError(autoErr::kWrongArgCount);
        result = args[0];
        return {};
    case kSetArg:
        // Writes its argument back, to test by-reference passing.
        if (put || args.size() != 2) return ScriptError(autoErr::kWrongArgCount);
        // args is a span over the caller's Variants, so the assignment reaches the caller's
        // storage and not a local copy.
        args[0] = args[1];
        return {};
    case kFail:
        // 0x80040000 + 513 is 0x80040201, which becomes the negative number -2147220991 as a
        // signed 32-bit value.
        return ScriptError(static_cast<int32_t>(0x80040000u + 513), u"Test failure",
                           u"TestComponent");
    case kRaise:
        return raiseError(args);
    case kMake:
        return makeInteger(args, result);
    case kInvoke:
        return invokeMember(args, result);
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

ScriptError TestComponent::newEnum(std::unique_ptr<Enumerator>& out) {
    // Walks 1, 2, 3.
    class Counter final : public Enumerator {
    public:
        bool next(Variant& item) override {
            // At the end item is left untouched, and further calls keep returning false because n_
            // stays at 3.
            if (n_ >= 3) return false;
            item = Variant::long_(++n_);
            return true;
        }

    private:
        int n_ = 0;
    };
    // A fresh counter for each call, so two loops over the same object, even nested ones, both
    // start at 1.
    out = std::make_unique<Counter>();
    return {};
}

void registerTestComponents(ComponentRegistry& registry) {
    registry.add(
        u"Cronsage.Test", [](const ScriptHost&) { return Ref<Dispatch>(new TestComponent()); },
        true);
    registry.add(
        u"Cronsage.UnsafeTest",
        [](const ScriptHost&) { return Ref<Dispatch>(new TestComponent()); }, false);
}

} // namespace cronsage::test
