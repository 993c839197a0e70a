#pragma once
// What the menu scenes need besides the scene itself, handed in by whoever
// registers them: the run's sound sources, its advertisement layer, and
// whether it is a development run (no advertisement before a match).
#include <vector>

namespace ads { class AdsSdk; }

struct MenuServices {
    std::vector<int> sound_sources;
    ads::AdsSdk* ads = nullptr;   // none: the scenes carry no advertisement manager
    bool dev = false;
};
