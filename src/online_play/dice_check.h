#pragma once
// The check of an online match's dice at its end: the seed the server
// revealed must hash to the commitment it published at the start, and every
// roll this device saw (or was told of in a snapshot) must be the face the
// seed gives that roll's number, by the protocol's own function (online/dice.h).
#include <map>
#include <string>
#include <vector>

namespace online_play {

struct DiceCheck {
    bool seed_matches_commitment = false;   // SHA-256(seed) is the published commitment
    int checked = 0;                        // rolls compared with the seed
    std::vector<long long> wrong_rolls;     // numbers of the rolls whose face is not the seed's

    bool all_match() const { return seed_matches_commitment && wrong_rolls.empty(); }
};

// `rolls`: roll number -> the face shown. Hex texts that are not 32 bytes fail the check.
DiceCheck check_rolls(const std::string& commitment_hex, const std::string& seed_hex, const std::map<long long, int>& rolls);

}  // namespace online_play
