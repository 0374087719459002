/*
 * Gives scripts a set of file or folder objects to count, look up by name and loop over. The names
 * and the objects are two parallel lists, so position i in one must belong to position i in the
 * other. Each loop gets its own copy of the object list and its own position, so nested loops do
 * not disturb each other.
 */
#include "script/components/clsFileCollection.h"

#include "script/core/AutomationErrors.h"
#include "script/core/VariantOps.h"

#include <array>

namespace cronsage {

namespace {

// Item takes the default member's id, so a script can write coll(name) without naming Item.
enum : DispId { kItem = kDispIdValue, kCount = 1 };

constexpr std::array kMembers{
    MemberInfo{u"Item", kItem, false},
    MemberInfo{u"Count", kCount, false},
};

class ItemEnumerator final : public Enumerator {
public:
    explicit ItemEnumerator(std::vector<Ref<Dispatch>> items) : items_(std::move(items)) {}
    bool next(Variant& item) override {
        if (at_ >= items_.size()) return false;
        item = Variant::object(items_[at_++].get());
        return true;
    }

private:
    std::vector<Ref<Dispatch>> items_;
    size_t at_ = 0;
};

} // namespace

std::span<const MemberInfo> clsFileCollection::members() const {
    return kMembers;
}

ScriptError clsFileCollection::newEnum(std::unique_ptr<Enumerator>& out) {
    out = std::make_unique<ItemEnumerator>(items_);
    return {};
}

ScriptError clsFileCollection::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                      Variant& result) {
    // Both members are read-only, so an assignment is refused before the id is looked at.
    if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef)
        return ScriptError(autoErr::kWrongArgCount);
    switch (id) {
    case kCount:
        result = Variant::long_(static_cast<int32_t>(items_.size()));
        return {};
    case kItem: {
        if (args.empty()) return ScriptError(autoErr::kWrongArgCount);
        std::u16string name;
        if (ScriptError e = argText(args, 0, name)) return e;
        // Case is ignored and the first match in list order wins: with a.txt before A.TXT, either
        // spelling returns a.txt.
        for (size_t i = 0; i < names_.size(); ++i)
            if (equalsNoCase(names_[i], name)) {
                result = Variant::object(items_[i].get());
                return {};
            }
        return failure(autoErr::kFileNotFound, name);
    }
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

} // namespace cronsage
