#pragma once
#include <string>

// Loads scenes by name for the screens (one shared instance for the run).
class SceneLoader {
public:
    static SceneLoader& getInstance();
    void LoadSceneAsSingle(const std::string& sceneName);
    void loadSceneAsAdditive(const std::string& sceneName);
    void unload(const std::string& sceneName);
};
