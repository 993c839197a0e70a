#pragma once
// Single-instance base of screen components (the sound player, the ads
// manager). Every scene that needs one carries its own; nothing is carried
// across a scene change.
//
// Instance(): when nothing is cached, or the cached component has been
// destroyed, the first active component of type T in the loaded scenes is
// looked up and cached. When a component of type T comes to life while an
// earlier cached one still exists, the earlier one is destroyed; the newcomer
// is not cached then: the next Instance() call finds it.
#include <cstdint>

#include "engine/engine.h"

template <typename T>
class Singleton : public engine::Component {
public:
    static T* Instance() {
        engine::Engine* e = engine::Engine::current();
        if (!e) return nullptr;
        if (cached_ != 0) {
            if (auto* c = e->live_component(cached_)) return static_cast<T*>(c);
        }
        T* found = e->first_active_component<T>();
        cached_ = found ? found->serial() : 0;
        return found;
    }

    void awake() override {
        if (cached_ == 0) return;
        engine::Component* earlier = engine().live_component(cached_);
        if (earlier && earlier != this) engine().destroy_component(*earlier);
    }

private:
    static inline std::uint64_t cached_ = 0;
};
