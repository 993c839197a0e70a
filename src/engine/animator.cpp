#include "engine/animator.h"

#include <algorithm>

namespace engine {

namespace {
// Names are a few letters: compared here rather than by a call for each.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

template <typename Flags>
auto find_flag(Flags& flags, std::string_view name) {
    return std::find_if(flags.begin(), flags.end(), [&](const auto& f) { return same_name(f.first, name); });
}
}  // namespace

// Flags are set every frame by many objects: a flag that is there already is
// found and set without making a string.
// The flag set last is tried first: most objects set the same one every frame.
void Animator::set_bool(std::string_view name, bool value) {
    if (last_set_ < bools_.size() && same_name(bools_[last_set_].first, name)) {
        bools_[last_set_].second = value;
        return;
    }
    auto it = find_flag(bools_, name);
    if (it == bools_.end()) {
        it = std::lower_bound(bools_.begin(), bools_.end(), name,
                              [](const auto& f, std::string_view n) { return f.first < n; });
        it = bools_.emplace(it, std::string(name), value);
    }
    it->second = value;
    last_set_ = static_cast<std::size_t>(it - bools_.begin());
}

bool Animator::get_bool(std::string_view name) const {
    auto it = find_flag(bools_, name);
    return it != bools_.end() && it->second;
}

void Animator::set_trigger(const std::string& name) { triggers_[name] = clock_ ? clock_->seconds() : 0.0; }

double Animator::trigger_time(const std::string& name) const {
    auto it = triggers_.find(name);
    return it == triggers_.end() ? -1.0 : it->second;
}

}  // namespace engine
