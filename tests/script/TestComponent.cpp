#include "tests/script/TestComponent.h"

#include "script/core/VariantOps.h"

namespace cronsage::test {
namespace {

int gLive = 0;

enum : DispId { kName = kDispIdValue, kValue = 1, kAdd, kEcho, kSetArg, kChild, kFail };

const struct {
    const char16_t* name;
    DispId id;
} kMembers[] = {{u"Name", kName},     {u"Value", kValue}, {u"Add", kAdd},  {u"Echo", kEcho},
                {u"SetArg", kSetArg}, {u"Child", kChild}, {u"Fail", kFail}};

} // namespace

TestComponent::TestComponent() {
    ++gLive;
}
TestComponent::~TestComponent() {
    --gLive;
}
int TestComponent::liveInstances() {
    return gLive;
}

DispId TestComponent::getIdOfName(std::u16string_view name) {
    for (const auto& m : kMembers)
        if (equalsNoCase(name, m.name)) return m.id;
    return kDispIdUnknown;
}

ScriptError TestComponent::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                  Variant& result) {
    const bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    switch (id) {
    case kName:
    case kValue:
    case kChild: {
        Variant& slot = id == kName ? name_ : id == kValue ? value_ : object_;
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
        args[0] = args[1];
        return {};
    case kFail:
        return ScriptError(static_cast<int32_t>(0x80040000u + 513), u"Test failure",
                           u"TestComponent");
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

ScriptError TestComponent::newEnum(std::unique_ptr<Enumerator>& out) {
    // Walks 1, 2, 3.
    class Counter final : public Enumerator {
    public:
        bool next(Variant& item) override {
            if (n_ >= 3) return false;
            item = Variant::long_(++n_);
            return true;
        }

    private:
        int n_ = 0;
    };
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
