/*
 * Compares two draw lists and reduces their differences to a few rectangles of the target. Copies
 * are looked up by hash and paired in list order; what stays unpaired on either side adds its
 * clipped bounds. The rectangles are then merged until few remain and none overlap. find fills
 * rects_ from scratch, so it comes before take_whole_copies, which grows those rectangles in place
 * and merges them again.
 */
#include "engine/damage.h"

#include <algorithm>

namespace engine {

namespace {

bool contains(const DamageRect& a, const DamageRect& b) { return a.x0 <= b.x0 && a.y0 <= b.y0 && a.x1 >= b.x1 && a.y1 >= b.y1; }
bool empty(const DamageRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }
DamageRect unite(const DamageRect& a, const DamageRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Two negative sides would multiply to a positive area, hence the test for empty first.
long long area(const DamageRect& r) { return empty(r) ? 0 : static_cast<long long>(r.x1 - r.x0) * (r.y1 - r.y0); }

// Overlapping rectangles become one; then, while there are more than `most`,
// the two whose union grows least. Drawing a pixel twice would be harmless,
// but each rectangle draws every copy that touches it.
void merge_rects(std::vector<DamageRect>& rects, std::size_t most) {
    // A union can reach rectangles already passed, so the scan starts over after each merge; it
    // ends because each merge removes one.
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < rects.size() && !again; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (overlap(rects[i], rects[j])) {
                    rects[i] = unite(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    again = true;
                    break;
                }
    }
    while (rects.size() > most) {
        std::size_t bi = 0, bj = 1;
        long long best = -1;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                // No two rectangles overlap here, so the growth is never negative and -1 can mean
                // "no pair yet". Two 10x10 squares, at x 0 and x 20, unite to 30x10: 300 - 100 -
                // 100 = 100.
                const long long grow = area(unite(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
                if (best < 0 || grow < best) { best = grow; bi = i; bj = j; }
            }
        rects[bi] = unite(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
        // With the current size as the limit, this just joins whatever the new union now overlaps.
        merge_rects(rects, rects.size());
    }
}

constexpr std::size_t kMostDamageRects = 8;
constexpr std::size_t kMostChangedCopies = 96;   // beyond: the frame is drawn whole

}  // namespace

// x1 and y1 are exclusive: spans 0..10 and 10..20 touch but do not overlap.
bool overlap(const DamageRect& a, const DamageRect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

bool Damage::find(const std::vector<Blit>& now, const std::vector<Blit>& last, int w, int h) {
    rects_.clear();
    // Slots outlive a call, so hashes no longer in use pile up; with 10 copies in `last` the index
    // is dropped once it exceeds 104 entries.
    if (last_index_.size() > 4 * last.size() + 64) last_index_.clear();
    for (auto& [hash, slot] : last_index_) {
        slot.at.clear();
        slot.next = 0;
    }
    // Indices go in ascending, which the skip past `after` below relies on.
    for (std::size_t j = 0; j < last.size(); ++j) last_index_[blit_hash(last[j])].at.push_back(static_cast<std::uint32_t>(j));
    matched_.assign(last.size(), 0);
    std::size_t changed = 0;
    // Matches must move forward: for last A B and now B A, B takes index 1, so A at index 0 is out
    // of reach and counts as changed on both sides.
    long long after = -1;   // the last matched copy of the last list
    for (const Blit& b : now) {
        bool found = false;
        if (auto it = last_index_.find(blit_hash(b)); it != last_index_.end()) {
            std::size_t& k = it->second.next;
            const auto& at = it->second.at;
            while (k < at.size() && static_cast<long long>(at[k]) <= after) ++k;
            for (std::size_t q = k; q < at.size(); ++q)
                if (last[at[q]] == b) {
                    matched_[at[q]] = 1;
                    after = at[q];
                    k = q + 1;
                    found = true;
                    break;
                }
        }
        if (!found) {
            // On this return rects_ is left partial and unmerged.
            if (++changed > kMostChangedCopies) return false;
            rects_.push_back(bounds(b, w, h));
        }
    }
    for (std::size_t j = 0; j < last.size(); ++j)
        if (!matched_[j]) {
            if (++changed > kMostChangedCopies) return false;
            rects_.push_back(bounds(last[j], w, h));
        }
    // Copies off the target go before merging, or a union would stretch towards them.
    std::erase_if(rects_, [](const DamageRect& r) { return empty(r); });
    merge_rects(rects_, kMostDamageRects);
    return true;
}

void Damage::take_whole_copies(const std::vector<Blit>& now, std::size_t first, int w, int h, bool software) {
    // A grown or merged rectangle may straddle a copy already tested, so passes repeat until one
    // changes nothing.
    for (bool grew = true; grew;) {
        grew = false;
        for (DamageRect& d : rects_)
            for (std::size_t i = first; i < now.size(); ++i) {
                if (clips_exactly(now[i], software)) continue;
                const DamageRect b = bounds(now[i], w, h);
                if (overlap(d, b) && !contains(d, b)) {
                    d = unite(d, b);
                    grew = true;
                }
            }
        if (grew) merge_rects(rects_, kMostDamageRects);
    }
}

}  // namespace engine
