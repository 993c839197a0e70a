#include "engine/animator.h"

namespace engine {

// Flags are set every frame by many objects: a flag that is there already is
// found and set without making a string.
void Animator::set_bool(std::string_view name, bool value) {
    if (auto it = bools_.find(name); it != bools_.end()) it->second = value;
    else bools_.emplace(name, value);
}

bool Animator::get_bool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::set_trigger(const std::string& name) { triggers_[name] = clock_ ? clock_->seconds() : 0.0; }

double Animator::trigger_time(const std::string& name) const {
    auto it = triggers_.find(name);
    return it == triggers_.end() ? -1.0 : it->second;
}

}  // namespace engine
