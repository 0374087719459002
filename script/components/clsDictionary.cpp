#include "script/components/clsDictionary.h"

#include "script/core/VariantOps.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace cronsage {
namespace {

enum Member : DispId {
    kItem = kDispIdValue,
    kAdd = 1,
    kExists,
    kItems,
    kKeys,
    kRemove,
    kRemoveAll,
    kCount,
    kKey,
    kCompareMode,
    kHashVal,
};

const struct {
    const char16_t* name;
    DispId id;
} kMembers[] = {
    {u"Item", kItem},
    {u"Add", kAdd},
    {u"Exists", kExists},
    {u"Items", kItems},
    {u"Keys", kKeys},
    {u"Remove", kRemove},
    {u"RemoveAll", kRemoveAll},
    {u"Count", kCount},
    {u"Key", kKey},
    {u"CompareMode", kCompareMode},
    {u"HashVal", kHashVal},
};

class clsDictionary final : public Dispatch {
public:
    DispId getIdOfName(std::u16string_view name) override {
        for (const auto& m : kMembers)
            if (equalsNoCase(name, m.name)) return m.id;
        return kDispIdUnknown;
    }

    std::u16string typeName() const override { return u"Dictionary"; }

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override {
        const bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
        auto argc = [&](size_t n) { return args.size() == n; };
        switch (id) {
        case kItem:
            if (put) {
                if (!argc(2)) return ScriptError(autoErr::kWrongArgCount);
                return setItem(args[0], args[1]);
            }
            if (!argc(1)) return ScriptError(autoErr::kWrongArgCount);
            return getItem(args[0], result);
        case kAdd: {
            if (put || !argc(2)) return ScriptError(autoErr::kWrongArgCount);
            std::u16string k;
            if (ScriptError e = normalize(args[0], k)) return e;
            if (index_.count(k)) return ScriptError(autoErr::kDuplicateKey);
            append(std::move(k), args[0], args[1]);
            return {};
        }
        case kExists: {
            if (put || !argc(1)) return ScriptError(autoErr::kWrongArgCount);
            std::u16string k;
            if (ScriptError e = normalize(args[0], k)) return e;
            result = Variant::boolean(index_.count(k) != 0);
            return {};
        }
        case kItems:
        case kKeys: {
            if (put || !args.empty()) return ScriptError(autoErr::kWrongArgCount);
            std::vector<Variant> out;
            out.reserve(index_.size());
            for (const Slot& s : slots_)
                if (s.live) out.push_back(id == kKeys ? s.key : s.item);
            result = makeArray(std::move(out));
            return {};
        }
        case kRemove: {
            if (put || !argc(1)) return ScriptError(autoErr::kWrongArgCount);
            std::u16string k;
            if (ScriptError e = normalize(args[0], k)) return e;
            auto it = index_.find(k);
            if (it == index_.end()) return ScriptError(autoErr::kElementNotFound);
            Slot& s = slots_[it->second];
            index_.erase(it);
            // Clear after unlinking: releasing an object may run script code.
            Variant oldKey = std::move(s.key), oldItem = std::move(s.item);
            s.live = false;
            ++dead_;
            compactIfSparse();
            return {};
        }
        case kRemoveAll: {
            if (put || !args.empty()) return ScriptError(autoErr::kWrongArgCount);
            std::vector<Slot> old;
            old.swap(slots_);
            index_.clear();
            dead_ = 0;
            return {};
        }
        case kCount:
            if (put || !args.empty()) return ScriptError(autoErr::kWrongArgCount);
            result = Variant::long_(static_cast<int32_t>(index_.size()));
            return {};
        case kKey: {
            if (!put) return ScriptError(autoErr::kNoSuchMember); // write-only
            if (!argc(2)) return ScriptError(autoErr::kWrongArgCount);
            std::u16string oldK, newK;
            if (ScriptError e = normalize(args[0], oldK)) return e;
            if (ScriptError e = normalize(args[1], newK)) return e;
            auto it = index_.find(oldK);
            if (it == index_.end()) return ScriptError(autoErr::kElementNotFound);
            if (oldK == newK) {
                slots_[it->second].key = args[1];
                return {};
            }
            if (index_.count(newK)) return ScriptError(autoErr::kDuplicateKey);
            const size_t pos = it->second;
            index_.erase(it);
            index_.emplace(std::move(newK), pos);
            slots_[pos].key = args[1];
            return {};
        }
        case kCompareMode: {
            if (!put) {
                if (!args.empty()) return ScriptError(autoErr::kWrongArgCount);
                result = Variant::long_(compareMode_);
                return {};
            }
            if (!argc(1)) return ScriptError(autoErr::kWrongArgCount);
            int32_t mode;
            if (ScriptError e = toLong(args[0], mode)) return e;
            if (mode < 0 || !index_.empty()) return ScriptError(autoErr::kInvalidCall);
            compareMode_ = mode;
            return {};
        }
        case kHashVal: {
            if (put || !argc(1)) return ScriptError(autoErr::kWrongArgCount);
            std::u16string k;
            if (ScriptError e = normalize(args[0], k)) return e;
            result = Variant::long_(static_cast<int32_t>(std::hash<std::u16string>{}(k) % 1201));
            return {};
        }
        default:
            return ScriptError(autoErr::kNoSuchMember);
        }
    }

    ScriptError newEnum(std::unique_ptr<Enumerator>& out) override {
        class KeyEnum final : public Enumerator {
        public:
            explicit KeyEnum(std::vector<Variant> keys) : keys_(std::move(keys)) {}
            bool next(Variant& item) override {
                if (pos_ >= keys_.size()) return false;
                item = keys_[pos_++];
                return true;
            }

        private:
            std::vector<Variant> keys_;
            size_t pos_ = 0;
        };
        // A snapshot of the keys: changing the dictionary inside the loop is
        // allowed and does not disturb the walk.
        std::vector<Variant> keys;
        keys.reserve(index_.size());
        for (const Slot& s : slots_)
            if (s.live) keys.push_back(s.key);
        out = std::make_unique<KeyEnum>(std::move(keys));
        return {};
    }

private:
    struct Slot {
        Variant key;
        Variant item;
        bool live = true;
    };

    // The lookup form of a key: numbers by value whatever their subtype,
    // strings by text (folded in text mode), objects by identity.
    ScriptError normalize(const Variant& key, std::u16string& out) const {
        auto addBytes = [&](const void* p, size_t n) {
            const auto* b = static_cast<const unsigned char*>(p);
            for (size_t i = 0; i < n; ++i)
                out.push_back(b[i]);
        };
        out.clear();
        switch (key.type()) {
        case VarType::Empty:
            out = u"e";
            return {};
        case VarType::Null:
            out = u"z";
            return {};
        case VarType::String:
            out = u"s";
            out += compareMode_ == 0 ? key.asString() : foldCase(key.asString());
            return {};
        case VarType::Object: {
            out = u"o";
            Dispatch* p = key.asObject();
            addBytes(&p, sizeof p);
            return {};
        }
        case VarType::Array:
            return ScriptError(autoErr::kTypeMismatch);
        case VarType::Error:
            return ScriptError(autoErr::kTypeMismatch);
        default: {
            double d;
            if (ScriptError e = toDouble(key, d)) return e;
            if (d == 0) d = 0; // -0 and 0 are one key
            out = u"n";
            addBytes(&d, sizeof d);
            return {};
        }
        }
    }

    void append(std::u16string k, const Variant& key, const Variant& item) {
        index_.emplace(std::move(k), slots_.size());
        slots_.push_back(Slot{key, item, true});
    }

    ScriptError getItem(const Variant& key, Variant& result) {
        std::u16string k;
        if (ScriptError e = normalize(key, k)) return e;
        auto it = index_.find(k);
        if (it == index_.end()) {
            // Reading a missing key adds it with an Empty item.
            append(std::move(k), key, Variant());
            result = Variant();
            return {};
        }
        result = slots_[it->second].item;
        return {};
    }

    ScriptError setItem(const Variant& key, const Variant& item) {
        std::u16string k;
        if (ScriptError e = normalize(key, k)) return e;
        auto it = index_.find(k);
        if (it == index_.end()) {
            append(std::move(k), key, item);
            return {};
        }
        Variant old = std::move(slots_[it->second].item);
        slots_[it->second].item = item;
        return {};
    }

    void compactIfSparse() {
        if (dead_ < 16 || dead_ * 2 < slots_.size()) return;
        std::vector<Slot> live;
        live.reserve(slots_.size() - dead_);
        for (Slot& s : slots_)
            if (s.live) live.push_back(std::move(s));
        slots_.swap(live);
        dead_ = 0;
        std::u16string k;
        index_.clear();
        for (size_t i = 0; i < slots_.size(); ++i) {
            normalize(slots_[i].key, k);
            index_.emplace(k, i);
        }
    }

    std::vector<Slot> slots_;
    std::unordered_map<std::u16string, size_t> index_;
    size_t dead_ = 0;
    int32_t compareMode_ = 0;
};

} // namespace

Ref<Dispatch> createDictionary() {
    return Ref<Dispatch>(new clsDictionary());
}

void registerScriptingComponents(ComponentRegistry& registry) {
    registry.add(
        u"Scripting.Dictionary", [](const ScriptHost&) { return createDictionary(); }, true);
}

} // namespace cronsage
