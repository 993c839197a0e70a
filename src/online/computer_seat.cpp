#include "online/computer_seat.h"

#include <algorithm>

#include "ai/levels.h"

namespace online {

void ComputerSeats::Board::show(const rules::Match& m) {
    for (auto& cell : cells_) cell.clear();
    struct Standing {
        std::uint32_t arrived;
        ai::LivePawn pawn;
    };
    std::array<std::vector<Standing>, rules::kCommonCells> standing;
    for (int seat = 1; seat <= 4; ++seat) {
        const int initial = rules::kInitialIndex[static_cast<std::size_t>(seat - 1)];
        for (int k = 0; k < 4; ++k) {
            const int total = m.total(seat, k);
            const int cell = rules::cell_of(seat, total);
            // Where a pawn stands, as the seated board gives it: its initial index in base,
            // its cell on the common path, its step up the home column.
            const int position = total == 0 ? initial : cell >= 0 ? cell : total - 52;
            const ai::LivePawn p{k, seat, total, initial, position};
            pawns_[static_cast<std::size_t>(seat - 1)][static_cast<std::size_t>(k)] = p;
            if (cell >= 0 && m.plays(seat))
                standing[static_cast<std::size_t>(cell)].push_back({m.arrived[static_cast<std::size_t>(seat - 1)][static_cast<std::size_t>(k)], p});
        }
    }
    for (std::size_t c = 0; c < standing.size(); ++c) {
        std::sort(standing[c].begin(), standing[c].end(), [](const Standing& a, const Standing& b) { return a.arrived < b.arrived; });
        for (const Standing& s : standing[c]) cells_[c].push_back(s.pawn);
    }
}

ComputerSeats::ComputerSeats() {
    for (const ai::Level& level : ai::levels) searches_.push_back(level.search(board_, dice_, "", level.number, false));
}

int ComputerSeats::choose(const rules::Match& m, int face, int level) {
    const int seat = m.turn;
    // The search weighs its seat against one other: the one furthest along.
    int rival = 0;
    for (int s : m.turn_order)
        if (s != seat && m.plays(s) && (rival == 0 || m.progress(s) > m.progress(rival))) rival = s;
    const int forced = rules::forced_move(m.seat_pawns(seat), face, rules::kHomeTotal);
    if (rival == 0) return forced;
    board_.show(m);
    // The search draws its seat's die from the roller: it is handed the face rolled.
    dice_.force({face});
    ai::SearchBoard& search = *searches_[static_cast<std::size_t>(ai::level_or_first(level).number - 1)];
    const auto best = search.find_best_move(seat, rival);
    while (dice_.forced_pending() > 0) dice_.roll({});   // a face the search did not draw
    return rules::may_move(m, best[0], face) ? best[0] : forced;
}

}  // namespace online
