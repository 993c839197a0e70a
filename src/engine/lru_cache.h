#pragma once
// A cache that keeps the order its entries were last used in, and the frame
// each was last used in: the least recently used goes first, when the cache
// is full or once an entry has not been used for a while.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace engine {

template <typename Key, typename Value, typename Hash = std::hash<Key>, typename Eq = std::equal_to<Key>>
class LruCache {
public:
    // The entry of that key (or of a key equal to it), marked used in `frame`;
    // nullptr where there is none.
    template <typename K>
    Value* find(const K& key, std::uint64_t frame) {
        auto it = map_.find(key);
        if (it == map_.end()) return nullptr;
        if (it->second.pos != order_.begin()) order_.splice(order_.begin(), order_, it->second.pos);
        it->second.used = frame;
        return &it->second.value;
    }
    // A new entry, used in `frame` (the key is not in the cache).
    Value& insert(Key key, Value value, std::uint64_t frame) {
        order_.push_front(key);
        return map_.emplace(std::move(key), Entry{std::move(value), order_.begin(), frame}).first->second.value;
    }
    // Drops the least recently used entries while `drop(value, frame used)`
    // says so, and gives each to `gone` before it goes.
    template <typename Drop, typename Gone>
    void drop_oldest_while(Drop drop, Gone gone) {
        while (!order_.empty()) {
            auto it = map_.find(order_.back());
            if (!drop(it->second.value, it->second.used)) break;
            gone(it->second.value);
            map_.erase(it);
            order_.pop_back();
        }
    }
    std::size_t size() const { return map_.size(); }
    void clear() {
        map_.clear();
        order_.clear();
    }

private:
    struct Entry {
        Value value;
        typename std::list<Key>::iterator pos;
        std::uint64_t used = 0;
    };
    std::unordered_map<Key, Entry, Hash, Eq> map_;
    std::list<Key> order_;   // most recently used first
};

}  // namespace engine
