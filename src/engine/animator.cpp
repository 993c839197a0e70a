#include "engine/animator.h"

namespace engine {

void Animator::set_bool(const std::string& name, bool value) { bools_[name] = value; }

bool Animator::get_bool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::set_trigger(const std::string& name) { triggers_[name] = clock_ ? clock_->seconds() : 0.0; }

double Animator::trigger_time(const std::string& name) const {
    auto it = triggers_.find(name);
    return it == triggers_.end() ? -1.0 : it->second;
}

}  // namespace engine
