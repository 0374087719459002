#pragma once

// A text buffer that grows in place, so a large document is built without
// copying what it already holds at every append.

#include <cstddef>
#include <string>
#include <string_view>

namespace cronsage {

class clsString {
public:
    void Reset() { text_.clear(); }
    void Concat(std::string_view value, bool reset = false) {
        if (reset) text_.clear();
        text_.append(value);
    }
    void Concat(char value) { text_.push_back(value); }
    void Reserve(std::size_t bytes) { text_.reserve(bytes); }
    std::string_view GetString() const { return text_; }
    // Length in bytes of the UTF-8 text.
    std::size_t Size() const { return text_.size(); }
    // The underlying text, for encoders that append to it directly.
    std::string& Buffer() { return text_; }

private:
    std::string text_;
};

} // namespace cronsage
