#pragma once
// The online match on this device (scene "OnlineMatch"): the local match's
// board, look and end panel, with this device's seat at the bottom left, driven
// by the room server's events. The server rolls, checks every move and keeps
// the turn's time; the person here taps only their own seat's dice and pawns,
// which asks the server (roll, move), and the dice and the walks are shown
// when its events arrive, one after the other, for every seat alike. A
// snapshot (a rejoin after a long absence, a game started again) puts the
// board where the room stands. Pass and play's payout rules hold: no stake,
// nothing paid, no history row. The end panel shows the places, the check of
// every roll against the revealed seed, and each seat's faces counted.
#include <array>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "match_local/local_match.h"

namespace online_play {

class OnlineSession;

class OnlineMatch : public engine::Component {
public:
    static constexpr const char* kScene = "OnlineMatch";

    // `kept_player_id`, `kept_number_of_player`: the run's local match settings, given back when the scene ends.
    OnlineMatch(OnlineSession& session, LocalMatch& match, int kept_player_id, int kept_number_of_player)
        : session_(session), match_(match), kept_player_id_(kept_player_id), kept_number_of_player_(kept_number_of_player) {}
    const char* type_name() const override { return "OnlineMatch"; }

    void start() override;
    void update() override;
    void on_destroy() override;
    void dump(nlohmann::json& out) const override;

    // The seat panels' "Away" / "Left" tags (by board position) and the end panel's dice lines.
    std::array<engine::Object*, 4> seat_tags{};
    engine::Object* dice_line = nullptr;
    engine::Object* faces_lines = nullptr;
    // A seat's emote, shown over its panel for a moment (by board position).
    std::array<engine::Object*, 4> emote_bubbles{};
    std::array<double, 4> emote_until{};

    // The protocol's fixed emotes and what they say.
    static constexpr std::array<const char*, 6> kEmotes = {"hello", "good_luck", "well_played", "oops", "wow", "thanks"};
    static std::string emote_text(const std::string& emote);

    // Whether every event that arrived has been shown.
    bool caught_up() const { return events_.empty() && !showing_; }

    // The player id (1..4) of a seat index (0..3), and back.
    static int player_id(int seat) { return seat + 1; }

private:
    void rebuild();   // the board as the room stands now
    void show_names();
    void show_turn(int seat);
    void show_end();
    void show_emote(const nlohmann::json& event);
    engine::Sequence show(nlohmann::json event);
    engine::Sequence walk(int seat, int pawn, int from, int to);
    void place(int seat, int pawn, int total);

    OnlineSession& session_;
    LocalMatch& match_;
    std::deque<nlohmann::json> events_;
    bool showing_ = false;
    engine::SequenceId showing_id_ = 0;
    bool rebuild_due_ = false;
    bool ended_shown_ = false;
    double turn_started_ = 0;   // engine clock seconds
    int turn_seconds_ = 60;
    // What the run's local matches use; this scene seats its own and gives them back.
    int kept_player_id_;
    int kept_number_of_player_;
};

// Lays out the scene "OnlineMatch" for this device's seat in the room the session holds.
void build_online_match_scene(engine::Scene& s, const LocalMatchServices& services, const std::vector<int>& sound_sources);

}  // namespace online_play
