/*
 * Recomputes each seen roll from the revealed seed. An unreadable seed makes every roll wrong,
 * while an unreadable commitment only leaves seed_matches_commitment false.
 */
#include "online_play/dice_check.h"

#include "online/dice.h"

namespace online_play {

DiceCheck check_rolls(const std::string& commitment_hex, const std::string& seed_hex, const std::map<long long, int>& rolls) {
    DiceCheck check;
    const auto seed = online::from_hex<32>(seed_hex);
    const auto published = online::from_hex<32>(commitment_hex);
    if (seed && published) check.seed_matches_commitment = online::same_digest(online::commitment(*seed), *published);
    for (const auto& [roll, face] : rolls) {
        ++check.checked;
        // The seed test comes first, so a missing seed is not dereferenced.
        if (!seed || roll < 1 || online::face_of_roll(*seed, static_cast<std::uint64_t>(roll)) != face)
            check.wrong_rolls.push_back(roll);
    }
    return check;
}

}  // namespace online_play
