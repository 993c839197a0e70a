#include "app/state_probe.h"

#include <cstdio>
#include <fstream>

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
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return;
        out << engine().dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        if (!out) return;
    }
    std::rename(temporary.c_str(), path_.c_str());
}
