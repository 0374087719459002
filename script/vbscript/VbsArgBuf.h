#pragma once

// Up to eight evaluated arguments of a call without a heap allocation.

#include "script/core/Variant.h"

#include <cstddef>
#include <span>
#include <vector>

namespace cronsage {

class VbsArgBuf {
public:
    explicit VbsArgBuf(size_t n) : n_(n) {
        if (n > kInline) heap_.resize(n);
    }
    Variant& operator[](size_t i) { return n_ > kInline ? heap_[i] : inline_[i]; }
    std::span<Variant> span() {
        return n_ > kInline ? std::span<Variant>(heap_) : std::span<Variant>(inline_, n_);
    }
    size_t size() const { return n_; }

private:
    static constexpr size_t kInline = 8;
    size_t n_;
    Variant inline_[kInline];
    std::vector<Variant> heap_;
};

} // namespace cronsage
