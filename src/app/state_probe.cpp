#include "app/state_probe.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/files.h"
#include "engine/log.h"

void StateProbe::update() {
    std::vector<std::string> scenes;
    for (engine::Scene* s : engine().loaded_scenes()) scenes.push_back(s->name());
    const double now = engine().clock().seconds();
    if (scenes == scenes_ && now - last_write_ < kInterval) return;
    scenes_ = std::move(scenes);
    write();
}

void StateProbe::write() {
    last_write_ = engine().clock().seconds();
    const std::string temporary = path_ + ".part";
    // Written whole and checked, then renamed over the last one: a reader
    // never sees half a dump, nor a dump cut short by a full disk.
    std::string why;
    nlohmann::json state = engine().dump();
    state["hidden"] = engine().hidden();
    const std::string text = state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!engine::write_whole_file(temporary, text, why)) {
        engine::warn("The state dump ", temporary, " could not be written: ", why);
        std::remove(temporary.c_str());
        return;
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0)
        engine::warn("The state dump ", path_, " could not be put in place: ", std::strerror(errno));
}
