#pragma once
// Scenes are built by name from registered builders. Loading in place replaces
// every loaded scene; loading on top adds one; unloading removes one. All three
// happen at the end of the frame, after updates and sequences, so nothing is
// destroyed while it is being iterated.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return engine_; }

    Object& create(std::string name, Object* parent = nullptr);
    // A copy of `original` and its children (renderers, colliders, animator
    // flags; not components) under `parent`, keeping its local placement.
    Object& clone(const Object& original, Object* parent);
    void destroy_object(Object& object);   // at the end of the frame

    Object* find(std::string_view name) const;      // first in creation order
    std::vector<Object*> objects() const;           // creation order, live only
    std::vector<Component*> components() const;     // scene order

    template <typename T>
    T* find_component() const {
        for (Component* c : components())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

private:
    friend class Engine;
    friend class Object;
    friend class Renderer2D;
    void register_component(Component* c) {
        components_.push_back(c);
        unstarted_.push_back(c);
        updating_.push_back(c);
    }
    void forget_component(Component* c) {
        std::erase(components_, c);
        std::erase(unstarted_, c);
        std::erase(updating_, c);
    }
    void flush_destroyed();
    void destroy_all();

    Engine& engine_;
    std::string name_;
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Component*> components_;
    // What the frame loop goes through every frame, in scene order too: the
    // components not started yet, and those not known to have no update.
    std::vector<Component*> unstarted_;
    std::vector<Component*> updating_;
    std::vector<Object*> doomed_;
};

using SceneBuilder = std::function<void(Scene&)>;

}  // namespace engine
