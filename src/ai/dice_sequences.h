#pragma once
// The game's fixed dice sequences. A roll never walks
// through a sequence: it takes the entry at a uniformly random index, so a
// sequence only fixes how often each face comes up.
#include <array>
#include <cstddef>

namespace ai {

// The human at levels 1, 2 and 3.
inline constexpr std::array<int, 30> dice_array_human1 = {
    1, 3, 6, 2, 1, 6, 3, 4, 2, 6, 4, 2, 5, 4, 5, 5, 2, 2, 3, 4, 3, 1, 1, 2, 6, 3, 2, 5, 6, 1};
inline constexpr std::array<int, 31> dice_array_human2 = {
    1, 3, 6, 4, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1, 3, 2, 6, 1};
inline constexpr std::array<int, 28> dice_array_human3 = {
    1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 1, 2, 2, 3, 4, 6, 3, 6, 4, 1, 3, 2, 4, 5, 6};

// The computer seats at levels 1, 2 and 3, drawn by the level's search (ai/levels.h).
inline constexpr std::array<int, 33> dice_array1 = {
    1, 6, 2, 5, 3, 6, 3, 4, 6, 1, 4, 5, 6, 4, 5, 2, 3, 6, 3, 1, 6, 3, 1, 2, 6, 5, 4, 5, 1, 1, 6, 1, 5};
inline constexpr std::array<int, 37> dice_array2 = {
    6, 5, 4, 1, 2, 3, 4, 5, 6, 6, 5, 4, 6, 2, 1, 6, 5, 3, 2, 5, 6, 6, 5, 4, 3, 2, 1, 4, 2, 6, 5, 6, 5, 1, 6, 1, 6};
inline constexpr std::array<int, 32> dice_array3 = {
    1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 6, 3, 6, 4, 5, 3, 5, 6, 5, 6, 6, 4, 1, 6};

// Any seat of the match against the computer none of whose pawns has left base.
inline constexpr std::array<int, 10> all_in_base_dice = {1, 6, 2, 6, 3, 6, 4, 6, 5, 6};

// The local match: `dice_array` while a pawn of the roller is out,
// `dice_array2` while all four are in base.
inline constexpr std::array<int, 32> local_dice_array = {
    6, 5, 4, 1, 5, 3, 4, 5, 6, 6, 5, 4, 3, 2, 6, 1, 5, 3, 2, 1, 6, 5, 4, 3, 2, 6, 4, 2, 6, 1, 6, 1};
inline constexpr std::array<int, 32> local_dice_array2 = {
    6, 5, 4, 1, 5, 6, 4, 5, 6, 6, 1, 6, 3, 2, 6, 6, 5, 3, 2, 1, 6, 5, 4, 3, 6, 6, 4, 2, 6, 1, 6, 1};

namespace detail {
template <std::size_t N>
constexpr int count_face(const std::array<int, N>& sequence, int face) {
    int n = 0;
    for (int v : sequence) n += (v == face) ? 1 : 0;
    return n;
}
template <std::size_t N>
constexpr bool all_faces_valid(const std::array<int, N>& sequence) {
    for (int v : sequence)
        if (v < 1 || v > 6) return false;
    return true;
}
}  // namespace detail

// Lengths are fixed by the array types; the six counts and faces by the tables.
static_assert(detail::count_face(dice_array_human1, 6) == 5 && detail::all_faces_valid(dice_array_human1));
static_assert(detail::count_face(dice_array_human2, 6) == 5 && detail::all_faces_valid(dice_array_human2));
static_assert(detail::count_face(dice_array_human3, 6) == 5 && detail::all_faces_valid(dice_array_human3));
static_assert(detail::count_face(dice_array1, 6) == 8 && detail::all_faces_valid(dice_array1));
static_assert(detail::count_face(dice_array2, 6) == 11 && detail::all_faces_valid(dice_array2));
static_assert(detail::count_face(dice_array3, 6) == 9 && detail::all_faces_valid(dice_array3));
static_assert(detail::count_face(all_in_base_dice, 6) == 5 && detail::all_faces_valid(all_in_base_dice));
static_assert(detail::count_face(local_dice_array, 6) == 8 && detail::all_faces_valid(local_dice_array));
static_assert(detail::count_face(local_dice_array2, 6) == 12 && detail::all_faces_valid(local_dice_array2));

}  // namespace ai
