#pragma once
// The screen of Play Online (scene "Online"): first the choice of creating a
// room or joining one by its code, then the room's lobby: its code with Share,
// who has joined by seat colour, and for the host the computer at the empty
// seats and Start. It shows what the session knows and says plainly when the
// server cannot be reached; the rest of the game does not depend on it.
#include <array>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace online_play {

class OnlineSession;

class OnlineLobby : public engine::Component {
public:
    static constexpr const char* kScene = "Online";

    const char* type_name() const override { return "OnlineLobby"; }
    void start() override;
    void update() override;
    void dump(nlohmann::json& out) const override;

    // Bound operations.
    void create_room();
    void join_room();
    void share_code();
    void start_match();
    void seat_computer(int seat);   // empty -> level 1 -> each unlocked level -> empty
    void leave_room();
    void back();

    // The room to join at once (the browser's ?room=CODE, ludo --room CODE), written before the scene loads.
    static std::string code_to_join;

    // The link that opens the browser build straight into the room.
    static std::string room_link(const std::string& page_or_server, const std::string& code);

    engine::Object* choice_panel = nullptr;
    engine::Object* lobby_panel = nullptr;
    engine::Object* status_text = nullptr;
    engine::TextInput* code_field = nullptr;
    engine::Object* room_code_text = nullptr;
    std::array<engine::Object*, 4> seat_rows{};
    std::array<engine::Object*, 4> seat_names{};
    std::array<engine::Object*, 4> seat_tags{};
    std::array<engine::Object*, 4> seat_computer_buttons{};
    engine::Object* start_button = nullptr;
    engine::Object* waiting_text = nullptr;

private:
    OnlineSession& session();
    void show_state();
    int highest_unlocked_level();
    std::string status_;
};

// Lays out the scene "Online".
void build_online_scene(engine::Scene& s);

}  // namespace online_play
