/*
 * Manages the heap payloads behind a 16-byte tagged value. Strings are shared through a reference
 * count, objects are held by addRef() and release(), and an array belongs to one variant and is
 * copied whole. copyOwned() takes the share a new copy needs and clearOwned() gives it up.
 * SafeArray keeps its elements in one flat vector, which at() addresses with the first dimension
 * varying fastest.
 */
#include "script/core/Variant.h"

#include "script/core/Dispatch.h"

namespace cronsage {

static_assert(sizeof(Variant) == 16, "a Variant is a tag and an 8-byte payload");

// The tag and payload must already be copied from `o`, since strings and objects are counted
// through this variant's own pointer. An array needs its own copy, or two variants would delete
// the same one.
void Variant::copyOwned(const Variant& o) {
    switch (type_) {
    case VarType::String:
        ++str_->refs;
        break;
    case VarType::Object:
        if (obj_) obj_->addRef();
        break;
    case VarType::Array:
        // A copy of an array is an ordinary dynamic one, even of a fixed array.
        arr_ = o.arr_ ? new SafeArray(*o.arr_) : nullptr;
        if (arr_) arr_->fixed = false;
        break;
    default:
        break;
    }
}

Variant Variant::string(std::u16string v) {
    Variant r(VarType::String);
    r.str_ = new StringRep(std::move(v));
    return r;
}

// Takes a reference of its own; the caller keeps the one it had.
Variant Variant::object(Dispatch* obj) noexcept {
    Variant r(VarType::Object);
    r.obj_ = obj;
    if (obj) obj->addRef();
    return r;
}

Variant Variant::array(std::unique_ptr<SafeArray> a) noexcept {
    Variant r(VarType::Array);
    r.arr_ = a.release();
    return r;
}

// Goes by the tag alone, so a string of digits is not numeric.
bool Variant::isNumeric() const noexcept {
    switch (type_) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte:
    case VarType::SByte:
    case VarType::UInteger:
    case VarType::ULong:
    case VarType::LongLong:
    case VarType::ULongLong:
        return true;
    default:
        return false;
    }
}

void Variant::appendString(std::u16string_view tail) {
    // Only a sole holder may change the text in place; other variants that share it must not see
    // it grow.
    if (type_ == VarType::String && str_->refs == 1) {
        str_->text.append(tail);
        return;
    }
    std::u16string text;
    if (type_ == VarType::String) {
        text.reserve(str_->text.size() + tail.size());
        text = str_->text;
    }
    // The new text is complete before the assignment replaces the old one, so `tail` may point
    // into the old text.
    text.append(tail);
    *this = string(std::move(text));
}

void Variant::clearOwned() noexcept {
    VarType t = type_;
    int64_t bits = i64_;
    type_ = VarType::Empty;
    i64_ = 0;
    // Release after the variant is already Empty, so a terminate handler that
    // reads this variable sees it cleared.
    switch (t) {
    case VarType::String: {
        auto* s = reinterpret_cast<StringRep*>(static_cast<intptr_t>(bits));
        if (--s->refs == 0) delete s;
        break;
    }
    case VarType::Object: {
        auto* o = reinterpret_cast<Dispatch*>(static_cast<intptr_t>(bits));
        if (o) o->release();
        break;
    }
    case VarType::Array:
        delete reinterpret_cast<SafeArray*>(static_cast<intptr_t>(bits));
        break;
    default:
        break;
    }
}

SafeArray::SafeArray(std::vector<Bound> b, bool isFixed) : bounds(std::move(b)), fixed(isFixed) {
    // Counts of 3 and 4 give 12 elements. No dimensions, or one with a count of 0 or less, gives
    // none.
    size_t total = bounds.empty() ? 0 : 1;
    for (const Bound& d : bounds)
        total *= static_cast<size_t>(d.count() > 0 ? d.count() : 0);
    data.resize(total);
}

Variant* SafeArray::at(const int32_t* indices, int count) noexcept {
    if (count != rank()) return nullptr;
    // With counts 3 and 4 and lower bounds of 0, the indices (1, 2) lead to 1 * 1 + 2 * 3 = 7.
    size_t offset = 0;
    size_t stride = 1;
    for (int i = 0; i < count; ++i) {
        const Bound& d = bounds[static_cast<size_t>(i)];
        if (indices[i] < d.lower || indices[i] > d.upper) return nullptr;
        offset += static_cast<size_t>(indices[i] - d.lower) * stride;
        stride *= static_cast<size_t>(d.count());
    }
    // Without dimensions the loop checks nothing, and offset 0 is then already past the empty
    // data.
    return offset < data.size() ? &data[offset] : nullptr;
}

Variant makeArray(std::vector<Variant> items) {
    auto arr = std::make_unique<SafeArray>();
    // Three items get the bounds 0 to 2; an empty list gets 0 to -1, one dimension without
    // elements.
    arr->bounds.push_back({0, static_cast<int32_t>(items.size()) - 1});
    arr->data = std::move(items);
    return Variant::array(std::move(arr));
}

} // namespace cronsage
