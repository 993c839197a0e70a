#pragma once
// Scene objects and the components that give them behaviour.
//
// An object has a name, an active flag, a parent, a local position, depth,
// rotation and scale, an optional collider (a rectangle centred on the
// object, in local units), one renderer and an optional animator. Depth is
// the local z: the world depth of an object is the sum along its parents, and
// a smaller world depth is drawn in front.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animator.h"
#include "engine/math.h"
#include "engine/sequence.h"

namespace engine {

class Engine;
class Scene;
class Object;

enum class Align { Left, Center, Right };

struct SpriteRenderer {
    std::string image;
    Vec2 size;                  // world units
    Color tint;
};

struct TextRenderer {
    std::string text;
    float size = 0.16f;         // glyph height in world units
    bool bold = false;
    Color color;
    Align align = Align::Center;
    float wrap = 0;             // wrap width in world units, 0 = one line
    bool outline = false;       // thin dark outline, for text on coloured ground
    // The width in world units a one-line text must keep within (0: any): a
    // longer text is drawn smaller, down to kFitFloor of its size, and wrapped
    // at that width when it is still too long.
    float fit = 0;
    static constexpr float kFitFloor = 0.75f;
};

struct FillBar {
    float fill = 0;             // 0..1
    Vec2 size;
    Color fg = rgb(0xFFC107);
    Color bg = rgb(0x000000, 90);
};

struct BoxRenderer {            // rounded rectangle: panels, buttons, chips, veils
    Vec2 size;
    Color fill;
    float radius = 0;           // corner radius in world units
    Color edge = rgb(0, 0);     // a darker bottom edge, as on raised buttons (alpha 0: none)
    float edge_height = 0;
    bool shadow = false;
};

using Renderer = std::variant<std::monostate, SpriteRenderer, TextRenderer, FillBar, BoxRenderer>;

class Component {
public:
    virtual ~Component() = default;
    virtual const char* type_name() const = 0;

    virtual void awake() {}              // the scene has been built
    virtual void start() {}              // before its first update
    // A component that does not override update() is called once and then
    // skipped: the base update marks it as having nothing to do each frame.
    virtual void update() { no_update_ = true; }
    virtual void on_destroy() {}
    virtual void on_application_quit() {}
    virtual void on_application_pause(bool /*paused*/) {}
    virtual void on_pointer_down() {}    // a press on its object's collider
    virtual void on_click() {}           // released over its object after pressing it
    virtual void dump(nlohmann::json& /*out*/) const {}

    Object& object() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;
    std::uint64_t serial() const { return serial_; }
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }
    bool enabled = true;
    bool active_and_enabled() const;

    SequenceId start_sequence(Sequence s);
    void stop_sequence(SequenceId id);
    bool sequence_running(SequenceId id) const;

private:
    friend class Object;
    friend class Scene;
    friend class Engine;
    Object* object_ = nullptr;
    std::uint64_t serial_ = 0;
    bool started_ = false;
    bool awoken_ = false;
    bool destroyed_ = false;
    bool no_update_ = false;
};

class Object {
public:
    Object(Scene& scene, std::string name, Object* parent);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;
    bool active = true;
    Vec2 position;              // local
    float depth = 0;            // local z
    float rotation = 0;         // degrees, counter-clockwise
    Vec2 scale{1, 1};
    std::optional<Vec2> collider;
    Renderer renderer;

    Scene& scene() const { return *scene_; }
    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    void set_parent(Object* parent);

    bool active_in_hierarchy() const;
    Vec2 world_position() const;
    void set_world_position(Vec2 p);
    float world_depth() const;
    float world_rotation() const;
    Vec2 world_scale() const;
    std::string path() const;

    Animator& animator();                     // made on first use
    Animator* find_animator() const { return animator_.get(); }

    template <typename T, typename... Args>
    T& add_component(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <typename T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Object* find_child(std::string_view name) const;  // depth-first, any level

    // Renderer shortcuts for screen code.
    SpriteRenderer* sprite() { return std::get_if<SpriteRenderer>(&renderer); }
    TextRenderer* text() { return std::get_if<TextRenderer>(&renderer); }
    FillBar* fill_bar() { return std::get_if<FillBar>(&renderer); }
    BoxRenderer* box() { return std::get_if<BoxRenderer>(&renderer); }
    void set_text(std::string t);
    void set_sprite(std::string image);
    void set_fill(float f);

    // The rectangle the renderer (or the collider) covers, in world units, centred on world_position().
    Vec2 world_size() const;

private:
    void attach(std::unique_ptr<Component> c);
    Scene* scene_;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::unique_ptr<Animator> animator_;
    std::vector<std::unique_ptr<Component>> components_;
};

inline void show(Object* o) { if (o) o->active = true; }
inline void hide(Object* o) { if (o) o->active = false; }

}  // namespace engine
