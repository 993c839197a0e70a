/*
 * Keeps objects in a tree of raw parent and child pointers and works out world values by walking
 * up it on every call, so nothing cached can go stale. The tree links do not own objects, but an
 * object owns its components and its animator. Components reach the scene, the engine and its
 * scheduler through their object, which attach() sets.
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "engine/scene.h"

namespace engine {

// object_ is null until attach() runs, so a component's constructor must not call this or the
// functions below that go through the object.
Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }
bool Component::active_and_enabled() const { return enabled && object_->active_in_hierarchy(); }
SequenceId Component::start_sequence(Sequence s) { return engine().scheduler().start(this, std::move(s)); }
void Component::stop_sequence(SequenceId id) { engine().scheduler().stop(id); }
bool Component::sequence_running(SequenceId id) const { return engine().scheduler().running(id); }

Object::Object(Scene& scene, std::string n, Object* parent) : name(std::move(n)), scene_(&scene) { set_parent(parent); }

Object::~Object() {
    // Children are not deleted: they become roots and keep their local values, now read as world
    // values.
    for (Object* c : children_) c->parent_ = nullptr;
    if (parent_) std::erase(parent_->children_, this);
}

// Local values are kept, so the object may move in the world. The new parent must not be this
// object or one below it, because the upward walks end only at a null parent.
void Object::set_parent(Object* parent) {
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
}

bool Object::active_in_hierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active) return false;
    return true;
}

namespace {
Vec2 rotate(Vec2 v, float degrees) {
    if (degrees == 0) return v;
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

// Each ancestor applies scale, then rotation, then position. Local (1, 0) under a parent at (5, 5)
// with scale 2 and rotation 90 becomes (2, 0), (0, 2), then (5, 7).
Vec2 Object::world_position() const {
    Vec2 p = position;
    for (const Object* o = parent_; o; o = o->parent_) {
        p = {p.x * o->scale.x, p.y * o->scale.y};
        p = rotate(p, o->rotation) + o->position;
    }
    return p;
}

void Object::set_world_position(Vec2 w) {
    if (!parent_) { position = w; return; }
    // Invert the parent chain: world = P(local), solved step by step from the root.
    std::vector<const Object*> chain;
    for (const Object* o = parent_; o; o = o->parent_) chain.push_back(o);
    Vec2 p = w;
    // The chain lists the nearest parent first, so it is read backwards, undoing position,
    // rotation and scale in turn: (5, 7) in the example above returns to (1, 0). An axis with zero
    // scale cannot be inverted and gives 0.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Object* o = *it;
        p = rotate(p - o->position, -o->rotation);
        p = {o->scale.x != 0 ? p.x / o->scale.x : 0, o->scale.y != 0 ? p.y / o->scale.y : 0};
    }
    position = p;
}

float Object::world_depth() const {
    float d = 0;
    for (const Object* o = this; o; o = o->parent_) d += o->depth;
    return d;
}

float Object::world_rotation() const {
    float r = 0;
    for (const Object* o = this; o; o = o->parent_) r += o->rotation;
    return r;
}

// Multiplied per axis, without regard to any rotation between the levels.
Vec2 Object::world_scale() const {
    Vec2 s{1, 1};
    for (const Object* o = this; o; o = o->parent_) s = {s.x * o->scale.x, s.y * o->scale.y};
    return s;
}

std::string Object::path() const {
    std::string p = name;
    for (const Object* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
    return p;
}

Animator& Object::animator() {
    if (!animator_) {
        animator_ = std::make_unique<Animator>();
        animator_->set_time_source(&scene_->engine().clock());
    }
    return *animator_;
}

Object* Object::find_child(std::string_view n) const {
    // A child's whole subtree is searched before its next sibling, so with duplicate names the
    // first in that order wins. The object's own name is not tested.
    for (Object* c : children_) {
        if (c->name == n) return c;
        if (Object* f = c->find_child(n)) return f;
    }
    return nullptr;
}

void Object::set_text(std::string t) {
    if (auto* r = text()) r->text = std::move(t);
}

void Object::set_sprite(std::string image) {
    if (auto* r = sprite()) r->image = std::move(image);
}

void Object::set_fill(float f) {
    if (auto* r = fill_bar()) r->fill = f;
}

Vec2 Object::world_size() const {
    Vec2 size;
    // A collider overrides the renderer. Text is estimated from its byte count: 10 bytes at size
    // 0.16 without wrap give 0.96 by 0.192. With neither, the size is zero.
    if (collider) size = *collider;
    else if (auto* s = std::get_if<SpriteRenderer>(&renderer)) size = s->size;
    else if (auto* b = std::get_if<BoxRenderer>(&renderer)) size = b->size;
    else if (auto* f = std::get_if<FillBar>(&renderer)) size = f->size;
    else if (auto* t = std::get_if<TextRenderer>(&renderer)) size = {t->wrap > 0 ? t->wrap : t->size * 0.6f * static_cast<float>(t->text.size()), t->size * 1.2f};
    const Vec2 s = world_scale();
    return {std::fabs(size.x * s.x), std::fabs(size.y * s.y)};
}

void Object::attach(std::unique_ptr<Component> c) {
    // The link and the ownership are in place before the scene and engine receive the component.
    // The raw pointer survives growth of components_, which moves only the unique_ptrs.
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    scene_->register_component(raw);
    scene_->engine().component_added(*raw);
}

}  // namespace engine
