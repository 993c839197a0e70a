#pragma once
// Named booleans and triggers, as a scene's animation controller exposes them.
// What a flag looks like is given by a Look that the kind of object installs
// (a pulse for something that may be pressed, a tumble, ...). A look only
// changes how the object is drawn, never its position or any field behind it.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/clock.h"
#include "engine/math.h"

namespace engine {

class Object;

struct Visual {
    Vec2 offset;                 // world units, added to the drawn position
    float scale = 1.0f;
    float rotation = 0.0f;       // degrees, added
    float alpha = 1.0f;
    std::string sprite;          // replaces the sprite image when not empty
    std::string underlay;        // image drawn behind the object
    float underlay_scale = 1.0f;
    float underlay_alpha = 1.0f;
    bool hidden = false;
};

class Animator {
public:
    using Look = std::function<void(const Animator&, double now_seconds, Visual&)>;

    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;
    void set_trigger(const std::string& name);
    // When the trigger was last fired (seconds on the engine clock), or < 0.
    double trigger_time(const std::string& name) const;
    // By name.
    const std::vector<std::pair<std::string, bool>>& bools() const { return bools_; }

    // A look with a rate may be drawn at that many steps a second (a slow
    // pulse at 30 looks as smooth as at 60): a window draws it seeing the
    // clock in steps of 1/rate seconds, and the frames between its steps need
    // not be drawn again. 0: every frame.
    void set_look(Look look, double rate = 0) {
        look_ = std::move(look);
        rate_ = rate;
    }
    double look_rate() const { return rate_; }
    void apply(double now_seconds, Visual& visual) const { if (look_) look_(*this, now_seconds, visual); }

    // Set by the engine: the clock time at which triggers are stamped.
    void set_time_source(const Clock* clock) { clock_ = clock; }

private:
    // An object has a few flags and sets some of them every frame: a short
    // list, searched by length first, finds one without a string compare for each other.
    std::vector<std::pair<std::string, bool>> bools_;
    std::size_t last_set_ = 0;
    std::map<std::string, double> triggers_;
    Look look_;
    double rate_ = 0;
    const Clock* clock_ = nullptr;
};

}  // namespace engine
