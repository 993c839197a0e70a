#pragma once
// What the game asks for when it loads an advertisement. The game sends
// empty requests: no keywords, no targeting.
#include <string>
#include <vector>

namespace ads {

struct AdRequest {
    std::vector<std::string> keywords;
};

}  // namespace ads
