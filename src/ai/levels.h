#pragma once
// The levels of the computer opponent, one entry each: everything that makes
// one level what it is. The match against the computer, the configuration
// screen's level list, the command line, simulate, the saved match and the
// tests read this table, so a new level is one more entry here (and its lock
// message in the catalogues: scripts/update-po).
#include <array>
#include <memory>
#include <span>
#include <string>

#include "ai/dice_sequences.h"
#include "ai/level_search.h"
#include "lang/language.h"

namespace ai {

struct Level {
    // 1, 2, 3: what the configuration, the command line (--level) and the
    // saved match name it by; the entries stand in this order, from 1 up.
    int number;
    // Makes the level's search over `board`; it draws the computer seats' die
    // from `computer_dice` through `dice`. `level` is the match's level, for
    // the search's diagnostic line.
    using MakeSearch = std::unique_ptr<SearchBoard> (*)(const LiveBoard& board, DiceRoller& dice,
                                                          std::span<const int> computer_dice, std::string file_path,
                                                          int level, bool print);
    MakeSearch make_search;
    // The human's dice sequence while a pawn of the human is out of base.
    std::span<const int> human_dice;
    // The computer seats' dice sequence, drawn by the search.
    std::span<const int> computer_dice;
    // The preference key that opens the level when its value is above 0 (the
    // match end writes it after a won match at the level below); nullptr for
    // a level open from the start.
    const char* unlock_key;
    // The level's name, the word its history rows store ("Level-2"): its
    // caption on the configuration screen, in the player's language.
    const char* label;
    // The message a locked level shows when it is chosen (translated when shown).
    const char* lock_message;

    std::unique_ptr<SearchBoard> search(const LiveBoard& board, DiceRoller& dice, std::string file_path, int level,
                                          bool print) const {
        return make_search(board, dice, computer_dice, std::move(file_path), level, print);
    }
};

namespace detail {
template <typename Search>
std::unique_ptr<SearchBoard> make(const LiveBoard& board, DiceRoller& dice, std::span<const int> computer_dice,
                                    std::string file_path, int level, bool print) {
    return std::make_unique<Search>(board, dice, computer_dice, std::move(file_path), level, print);
}
}  // namespace detail

inline constexpr auto levels = std::to_array<Level>({
    {.number = 1,
     .make_search = &detail::make<Level1Search>,
     .human_dice = dice_array_human1,
     .computer_dice = dice_array1,
     .unlock_key = nullptr,
     .label = "Level-1",
     .lock_message = nullptr},
    {.number = 2,
     .make_search = &detail::make<Level2Search>,
     .human_dice = dice_array_human2,
     .computer_dice = dice_array2,
     .unlock_key = "level-2",
     .label = "Level-2",
     .lock_message = N_("After winning level-1,You can play level-2")},
    {.number = 3,
     .make_search = &detail::make<Level3Search>,
     .human_dice = dice_array_human3,
     .computer_dice = dice_array3,
     .unlock_key = "level-3",
     .label = "Level-3",
     .lock_message = N_("After winning level-2,You can play level-3")},
});

namespace detail {
constexpr bool numbered_from_one() {
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].number != static_cast<int>(i) + 1) return false;
    return true;
}
constexpr bool locked_levels_say_why() {
    for (const Level& level : levels)
        if ((level.unlock_key == nullptr) != (level.lock_message == nullptr) || !level.label) return false;
    return levels.front().unlock_key == nullptr;
}
}  // namespace detail
static_assert(detail::numbered_from_one(), "the levels are numbered 1, 2, 3, ... in table order");
static_assert(detail::locked_levels_say_why(),
              "level 1 is open; every other level has an unlock key and a lock message, every level a label");
// (Whether each level has a search is not asked here: GCC cannot compare a
// function's address in a constant expression once ASan instruments it. The
// tests play every level of the table to its end.)

// The entry of level `number`; nullptr when there is no such level.
constexpr const Level* find_level(int number) {
    return number >= 1 && number <= static_cast<int>(levels.size()) ? &levels[number - 1] : nullptr;
}

// The entry a match at `number` plays: that level's, or level 1's when there
// is no such level.
constexpr const Level& level_or_first(int number) {
    const Level* level = find_level(number);
    return level ? *level : levels.front();
}

constexpr int highest_level() { return levels.back().number; }

}  // namespace ai
