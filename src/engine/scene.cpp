/*
 * Owns a scene's objects through unique_ptr and hands out plain references and pointers, which
 * stay valid while objects_ grows. Destruction has two steps: destroy_object only queues, and
 * flush_destroyed later takes down the queued objects with their descendants. Both flush_destroyed
 * and destroy_all pass the components to the engine before they free the objects.
 */
#include "engine/scene.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() { destroy_all(); }

Object& Scene::create(std::string name, Object* parent) {
    objects_.push_back(std::make_unique<Object>(*this, std::move(name), parent));
    return *objects_.back();
}

Object& Scene::clone(const Object& original, Object* parent) {
    Object& copy = create(original.name, parent);
    copy.active = original.active;
    copy.position = original.position;
    copy.depth = original.depth;
    copy.rotation = original.rotation;
    copy.scale = original.scale;
    copy.collider = original.collider;
    copy.renderer = original.renderer;
    // Guarded so that the copy is asked for an animator only when the original has one.
    if (Animator* a = original.find_animator()) copy.animator() = *a;
    for (Object* child : original.children()) clone(*child, &copy);
    return copy;
}

// Until flush_destroyed runs, the object stays in objects_ and find can still return it.
void Scene::destroy_object(Object& object) { doomed_.push_back(&object); }

Object* Scene::find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name == name) return o.get();
    return nullptr;
}

std::vector<Object*> Scene::objects() const {
    std::vector<Object*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_) out.push_back(o.get());
    return out;
}

std::vector<Component*> Scene::components() const { return components_; }

void Scene::flush_destroyed() {
    if (doomed_.empty()) return;
    std::vector<Object*> all;
    for (Object* o : doomed_) {
        // An explicit stack gathers the object and its descendants: a root with children 1 and 2
        // gives root, 2, 1.
        std::vector<Object*> stack{o};
        while (!stack.empty()) {
            Object* x = stack.back();
            stack.pop_back();
            all.push_back(x);
            for (Object* c : x->children()) stack.push_back(c);
        }
    }
    doomed_.clear();
    for (Object* o : all)
        for (auto& c : o->components()) engine_.destroy_component(*c);
    // Parent links are cut while all these objects still exist, before the erase below frees them.
    for (Object* o : all)
        if (o->parent()) o->set_parent(nullptr);
    std::erase_if(objects_, [&](const std::unique_ptr<Object>& p) {
        return std::find(all.begin(), all.end(), p.get()) != all.end();
    });
}

void Scene::destroy_all() {
    const auto components = components_;   // destroying a component takes it out of the list
    for (Component* c : components) engine_.destroy_component(*c);
    components_.clear();
    unstarted_.clear();
    updating_.clear();
    objects_.clear();
}

}  // namespace engine
