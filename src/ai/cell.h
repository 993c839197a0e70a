#pragma once
// One cell of the search board: the list of the pawns standing on
// it, as entries [seat row, pawn index] in arrival order. The search changes
// these lists at every node, so they live inline in a fixed array: no heap
// allocation ever. Sixteen entries hold every pawn of the board; a push onto a
// full list (only possible on a live board that breaks the invariants) is refused.
#include <array>

namespace ai {

// [seat row (player id - 1), pawn index]
using Entry = std::array<int, 2>;

class Occupants {
public:
    static constexpr int capacity = 16;

    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == capacity; }
    const Entry& operator[](int i) const { return items_[i]; }
    const Entry* begin() const { return items_.data(); }
    const Entry* end() const { return items_.data() + count_; }

    // Appends at the end; false (and nothing changed) when the list is full.
    bool push_back(const Entry& entry);
    // Removes entry i, keeping the order of the others.
    void erase_at(int i);
    void clear() { count_ = 0; }

private:
    std::array<Entry, capacity> items_{};
    int count_ = 0;
};

class Cell {
public:
    Occupants occupants;
};

inline bool Occupants::push_back(const Entry& entry) {
    if (count_ == capacity) return false;
    items_[count_++] = entry;
    return true;
}

inline void Occupants::erase_at(int i) {
    for (int j = i + 1; j < count_; ++j) items_[j - 1] = items_[j];
    --count_;
}

}  // namespace ai
