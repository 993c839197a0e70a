#pragma once
// The menu screens driven through the real game, headless on the virtual
// clock, each test in a data folder of its own: scripts tap and type, the
// tests read scenes, objects, statics and the preference store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/game.h"
#include "app/script_runner.h"
#include "device/communicate_with_android.h"
#include "engine/log.h"
#include "match_ai/computer_match.h"
#include "match_local/local_match.h"
#include "menus/game_config.h"
#include "headless_game_options.h"
#include "idle_device_bridge.h"

// Stands in for the Android side: remembers what the screens asked of it.
class RecordingBridge final : public IdleDeviceBridge {
public:
    struct Calls {
        std::vector<std::pair<std::string, std::string>> shares;
        int mails = 0;
    };
    explicit RecordingBridge(std::shared_ptr<Calls> calls) : calls_(std::move(calls)) {}
    void share_game(const std::string& url, const std::string& subject) override { calls_->shares.emplace_back(url, subject); }
    void send_mail() override { ++calls_->mails; }

private:
    std::shared_ptr<Calls> calls_;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::set_log_quiet(true);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        // The process id keeps two test runs at once (two build trees) out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() / ("ludo_menus_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The statics live for the run of the program; every test starts from their first values.
        Game_Config::level = "2Player_AI";
        Game_Config::bet_amount = 100;
        ComputerMatch::my_player_id = 1;
        ComputerMatch::number_of_player = 4;
        ComputerMatch::level = 1;
        LocalMatch::my_player_id = 1;
        LocalMatch::number_of_player = 4;
        device::Communicate_With_Android::install(std::make_unique<RecordingBridge>(bridge_));
    }

    void TearDown() override {
        game_.reset();
        device::Communicate_With_Android::install(nullptr);
        std::filesystem::remove_all(dir_);
        engine::set_log_quiet(true);
    }

    void write_settings(const nlohmann::json& settings) { std::ofstream(dir_ / "settings.json") << settings.dump(); }

    // Makes the game; no scene is open until a script opens one.
    // With `draw`, the game draws into its offscreen picture (for checks of what is drawn where).
    void make_game(bool dev = true, bool draw = false) {
        game_ = std::make_unique<Game>(headless_game_options(dir_.string(), 5, draw, dev));
        // The game installs its own desktop bridge; these tests listen in its place.
        device::Communicate_With_Android::install(std::make_unique<RecordingBridge>(bridge_));
    }

    ::testing::AssertionResult run(const std::string& script) {
        const ScriptResult r = run_script_text(*game_, script, "script");
        if (r.ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << r.error;
    }

    engine::Engine& engine() { return game_->engine(); }
    engine::Object* find(const std::string& name) { return engine().find_object(name); }
    bool shown(const std::string& name) {
        engine::Object* o = find(name);
        return o && o->active_in_hierarchy();
    }
    std::string text_of(const std::string& name) {
        engine::Object* o = find(name);
        if (!o) return "(no object " + name + ")";
        if (auto* field = o->get_component<engine::TextInput>()) return field->text();
        return o->text() ? o->text()->text : "(not a text)";
    }
    std::vector<std::string> scenes() {
        std::vector<std::string> names;
        for (engine::Scene* s : engine().loaded_scenes()) names.push_back(s->name());
        return names;
    }
    template <typename T>
    T* component() { return engine().first_active_component<T>(); }
    nlohmann::json dump_of(const std::string& type) { return engine().dump()["components"][type]; }

    std::filesystem::path dir_;
    std::shared_ptr<RecordingBridge::Calls> bridge_ = std::make_shared<RecordingBridge::Calls>();
    std::unique_ptr<Game> game_;
};
