/*
 * Passes scene requests by name to the engine that is current at the time of the call. With no
 * current engine a request is dropped silently.
 */
#include "screen/scene_loader.h"

#include "engine/engine.h"

SceneLoader& SceneLoader::getInstance() {
    // Created on the first call; it holds no state of its own.
    static SceneLoader instance;
    return instance;
}

void SceneLoader::LoadSceneAsSingle(const std::string& sceneName) {
    if (auto* e = engine::Engine::current()) e->load_scene(sceneName);
}

void SceneLoader::loadSceneAsAdditive(const std::string& sceneName) {
    if (auto* e = engine::Engine::current()) e->load_scene_additive(sceneName);
}

void SceneLoader::unload(const std::string& sceneName) {
    if (auto* e = engine::Engine::current()) e->unload_scene(sceneName);
}
