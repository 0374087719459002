#pragma once

// Frame storage with stable addresses: ByRef parameters point into it, so a
// chunk never moves once handed out.

#include "script/core/Variant.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace cronsage {

class VbsSlotStack {
public:
    struct Mark {
        size_t chunk;
        size_t top;
    };
    Mark mark() const { return {chunk_, top_}; }

    // n values and their n slot pointers (set by the caller).
    Variant* alloc(size_t n, Variant**& ptrs) {
        if (chunks_.empty()) newChunk(0, n);
        if (top_ + n > chunks_[chunk_].size) {
            ++chunk_;
            top_ = 0;
            if (chunk_ >= chunks_.size() || chunks_[chunk_].size < n) newChunk(chunk_, n);
        }
        Chunk& c = chunks_[chunk_];
        Variant* v = &c.vals[top_];
        ptrs = &c.ptrs[top_];
        top_ += n;
        return v;
    }
    void release(Mark m, Variant* vals, size_t n) {
        for (size_t i = 0; i < n; ++i)
            vals[i].clear();
        chunk_ = m.chunk;
        top_ = m.top;
    }

private:
    struct Chunk {
        std::unique_ptr<Variant[]> vals;
        std::unique_ptr<Variant*[]> ptrs;
        size_t size = 0;
    };
    void newChunk(size_t at, size_t n) {
        Chunk c;
        c.size = std::max<size_t>(4096, n);
        c.vals = std::make_unique<Variant[]>(c.size);
        c.ptrs = std::make_unique<Variant*[]>(c.size);
        if (at < chunks_.size())
            chunks_[at] = std::move(c);
        else
            chunks_.push_back(std::move(c));
        chunk_ = at;
        top_ = 0;
    }
    std::vector<Chunk> chunks_;
    size_t chunk_ = 0;
    size_t top_ = 0;
};

} // namespace cronsage
