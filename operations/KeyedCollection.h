#pragma once

// An ordered collection whose elements are also found by a text key. Keys are
// compared without regard to letter case and each is held once; adding a key
// that is present fails. Positions are 1-based, in insertion order.

#include <QString>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cronsage {

// The form under which a key is compared: Unicode case folding of its UTF-8 text.
inline std::string FoldedKey(std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))
        .toCaseFolded()
        .toStdString();
}

template <class T> class KeyedCollection {
public:
    // Adds item under key; false (item dropped) when the key is already present.
    bool Add(std::string_view key, std::unique_ptr<T> item) {
        auto [it, inserted] = index_.try_emplace(FoldedKey(key), item.get());
        if (!inserted) return false;
        items_.push_back(std::move(item));
        return true;
    }

    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    bool Exists(std::string_view key) const { return index_.count(FoldedKey(key)) != 0; }

    // The element at a 1-based position, or nullptr outside 1..Count.
    T* Item(std::size_t position) const {
        return position >= 1 && position <= items_.size() ? items_[position - 1].get() : nullptr;
    }
    // The element held under key, or nullptr.
    T* Item(std::string_view key) const {
        auto it = index_.find(FoldedKey(key));
        return it == index_.end() ? nullptr : it->second;
    }

    // Removes the element at a 1-based position; false outside 1..Count.
    bool Remove(std::size_t position) {
        if (position < 1 || position > items_.size()) return false;
        T* doomed = items_[position - 1].get();
        for (auto it = index_.begin(); it != index_.end(); ++it) {
            if (it->second == doomed) {
                index_.erase(it);
                break;
            }
        }
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position - 1));
        return true;
    }

    void Clear() {
        index_.clear();
        items_.clear();
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
    std::unordered_map<std::string, T*> index_;
};

} // namespace cronsage
