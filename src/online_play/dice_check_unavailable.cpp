// The browser build until the online library (and its SHA-256, libsodium) is
// built for it: the rolls are kept but not checked, and the check says so.
#include "online_play/dice_check.h"

namespace online_play {

DiceCheck check_rolls(const std::string&, const std::string&, const std::map<long long, int>&) {
    DiceCheck check;
    check.available = false;
    return check;
}

}  // namespace online_play
