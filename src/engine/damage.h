#pragma once
// What changed between two frames' lists, as rectangles of the target. The
// copies of this frame's list are matched, in order, with equal copies of the
// last one; a copy left unmatched on either side damages what it covers. A
// pixel outside the damage is then covered by matched copies only, the same
// copies in the same order in both frames, so it keeps its value.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/draw_list.h"

namespace engine {

class Damage {
public:
    // The rectangles that differ between `last` and `now` on a w x h target,
    // into rects(); false where so much changed that the frame is to be
    // drawn whole.
    bool find(const std::vector<Blit>& now, const std::vector<Blit>& last, int w, int h);
    // A copy drawn clipped that would not draw exactly there (see
    // clips_exactly) grows the rectangle it straddles to take it whole; the
    // copies of `now` from `first` on are drawn.
    void take_whole_copies(const std::vector<Blit>& now, std::size_t first, int w, int h, bool software);
    std::vector<DamageRect>& rects() { return rects_; }
    const std::vector<DamageRect>& rects() const { return rects_; }

private:
    std::vector<DamageRect> rects_;
    std::vector<std::uint8_t> matched_;   // per copy of the last list: found again in this one
    struct Slot { std::vector<std::uint32_t> at; std::size_t next = 0; };
    std::unordered_map<std::size_t, Slot> last_index_;   // hash -> indices of the last list, and how far matched
};

bool overlap(const DamageRect& a, const DamageRect& b);

}  // namespace engine
