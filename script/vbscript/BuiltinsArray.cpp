// Array built-ins: Array, Split, Join, Filter, LBound, UBound.
#include "script/vbscript/BuiltinsCommon.h"

namespace cronsage::builtins {
namespace {

ScriptError fnArray(BuiltinContext&, Args a, Variant& r) {
    // The arguments are a view of the caller's storage, so they are copied before the new array
    // takes them over; no arguments give an empty array.
    std::vector<Variant> items(a.begin(), a.end());
    r = makeArray(std::move(items));
    return {};
}

// The one-dimensional array argument of Join and Filter.
ScriptError vectorArg(const Variant& in, const SafeArray*& out) {
    // The pointer handed out is borrowed from `in` and is usable only while that array lives. A
    // wrong type gives a type mismatch, a wrong rank a subscript error.
    if (!in.isArray() || !in.asArray()) return ScriptError(vbsErr::kTypeMismatch);
    out = in.asArray();
    if (out->rank() != 1) return ScriptError(vbsErr::kSubscriptOutOfRange);
    return {};
}

// Dimensions count from 1 while bounds counts from 0: UBound(arr, 2) reads bounds[1]. The range
// check must stay ahead of that index.
ScriptError boundCommon(Args a, Variant& r, bool upper) {
    if (!a[0].isArray() || !a[0].asArray()) return ScriptError(vbsErr::kTypeMismatch);
    const SafeArray* arr = a[0].asArray();
    int32_t dim = 1;
    if (given(a, 1))
        if (ScriptError e = longArg(a[1], dim)) return e;
    if (dim < 1 || dim > arr->rank()) return ScriptError(vbsErr::kSubscriptOutOfRange);
    const SafeArray::Bound& b = arr->bounds[static_cast<size_t>(dim - 1)];
    r = Variant::long_(upper ? b.upper : b.lower);
    return {};
}
ScriptError fnLBound(BuiltinContext&, Args a, Variant& r) {
    return boundCommon(a, r, false);
}
ScriptError fnUBound(BuiltinContext&, Args a, Variant& r) {
    return boundCommon(a, r, true);
}

ScriptError fnSplit(BuiltinContext&, Args a, Variant& r) {
    // Null passes through as a Null result here, whereas Join and Filter raise an error for it.
    if (passNull(a[0], r)) return {};
    std::u16string s, delim = u" ";
    if (ScriptError e = stringArg(a[0], s)) return e;
    if (given(a, 1))
        if (ScriptError e = stringArg(a[1], delim)) return e;
    int32_t limit = -1;
    if (given(a, 2))
        if (ScriptError e = longArg(a[2], limit)) return e;
    if (limit < -1) return ScriptError(vbsErr::kInvalidCall);
    bool text = false;
    if (ScriptError e = compareArg(a, 3, text)) return e;
    std::vector<Variant> items;
    if (s.empty() || limit == 0) {
        r = makeArray(std::move(items));
        return {};
    }
    // An empty needle would match at pos without moving it forward, so the whole text becomes the
    // single element instead.
    if (delim.empty()) {
        items.push_back(Variant::string(std::move(s)));
        r = makeArray(std::move(items));
        return {};
    }
    // Matches are looked up in h but the pieces are cut from s, which keeps their original case.
    // This relies on folding leaving the length and offsets unchanged.
    const std::u16string hay = text ? foldCase(s) : std::u16string();
    const std::u16string needle = text ? foldCase(delim) : delim;
    const std::u16string& h = text ? hay : s;
    size_t pos = 0;
    // Stops one short of the limit, as the remainder is the last element: "a,b,c" with limit 2
    // gives "a" and "b,c". A limit of -1 splits at every match.
    while (limit < 0 || static_cast<int32_t>(items.size()) < limit - 1) {
        size_t p = h.find(needle, pos);
        if (p == std::u16string::npos) break;
        if (items.size() >= kMaxArrayLength) return ScriptError(vbsErr::kOutOfMemory);
        items.push_back(Variant::string(s.substr(pos, p - pos)));
        pos = p + needle.size();
    }
    // Added even when nothing is left, so "a," gives "a" and an empty string.
    items.push_back(Variant::string(s.substr(pos)));
    r = makeArray(std::move(items));
    return {};
}

ScriptError fnJoin(BuiltinContext&, Args a, Variant& r) {
    // Tested before vectorArg, which would report Null as a type mismatch.
    if (a[0].isNull()) return ScriptError(vbsErr::kInvalidUseOfNull);
    const SafeArray* arr;
    if (ScriptError e = vectorArg(a[0], arr)) return e;
    std::u16string delim = u" ";
    if (given(a, 1))
        if (ScriptError e = stringArg(a[1], delim)) return e;
    std::u16string out, item;
    for (size_t i = 0; i < arr->data.size(); ++i) {
        if (i) out += delim;
        if (ScriptError e = stringArg(arr->data[i], item)) return e;
        // By now out includes the delimiter, so delimiters count towards the limit too.
        if (out.size() + item.size() > kMaxTextLength) return ScriptError(vbsErr::kOutOfMemory);
        out += item;
    }
    r = Variant::string(std::move(out));
    return {};
}

ScriptError fnFilter(BuiltinContext&, Args a, Variant& r) {
    if (a[0].isNull()) return ScriptError(vbsErr::kInvalidUseOfNull);
    const SafeArray* arr;
    if (ScriptError e = vectorArg(a[0], arr)) return e;
    if (a[1].isNull()) return ScriptError(vbsErr::kInvalidUseOfNull);
    std::u16string value;
    if (ScriptError e = stringArg(a[1], value)) return e;
    bool include = true;
    if (given(a, 2))
        if (ScriptError e = boolArg(a[2], include)) return e;
    bool text = false;
    if (ScriptError e = compareArg(a, 3, text)) return e;
    const std::u16string needle = text ? foldCase(value) : value;
    std::vector<Variant> items;
    std::u16string item;
    for (const Variant& v : arr->data) {
        if (ScriptError e = stringArg(v, item)) return e;
        // An empty value is found in every item, so it keeps all of them when include is true and
        // none otherwise.
        const bool found = (text ? foldCase(item) : item).find(needle) != std::u16string::npos;
        // Stores the item as converted to text, not its folded form.
        if (found == include) items.push_back(Variant::string(item));
    }
    r = makeArray(std::move(items));
    return {};
}

// The numbers are the fewest and most arguments. Filter reads a[0] and a[1] without asking
// given(), so its minimum has to stay 2; the same goes for a[0] in those with a minimum of 1.
const BuiltinInfo kArrayBuiltins[] = {
    {u"Array", fnArray, 0, kAnyArgCount}, {u"Filter", fnFilter, 2, 4}, {u"Join", fnJoin, 1, 2},
    {u"LBound", fnLBound, 1, 2},          {u"Split", fnSplit, 1, 4},   {u"UBound", fnUBound, 1, 2},
};

} // namespace

Table arrayBuiltins() {
    return {kArrayBuiltins, std::size(kArrayBuiltins)};
}

} // namespace cronsage::builtins
