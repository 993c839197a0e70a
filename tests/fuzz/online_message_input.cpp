/*
 * Plays one fuzz input against a fresh hub: two connections take seats in a room, the match
 * starts, and the bytes are cut at newlines and sent as messages from the two in turn. What the
 * hub sends goes into one shared Output, which Checked reads and empties after the set-up and
 * after each later step. The first problem found ends the run and is returned; an exception is
 * returned as text as well.
 */
#include "online_message_input.h"

#include <map>
#include <random>
#include <string_view>

#include "online/hub.h"

namespace fuzz {

namespace {

// Seeded alike for each input, so an input that fails once fails the same way when run again.
class FixedRandom final : public online::RandomSource {
public:
    void fill(std::span<std::uint8_t> out) override {
        for (auto& b : out) b = static_cast<std::uint8_t>(engine_());
    }

private:
    std::mt19937 engine_{5};
};

struct Checked {
    std::map<online::ConnId, std::int64_t> last_event;
    std::string problem;

    void take(online::Output& out) {
        for (const auto& [conn, text] : out.sends) {
            // After a problem the remaining messages are skipped, so a later one can't replace it.
            if (!problem.empty()) break;
            if (text.size() > online::kMaxServerMessage) problem = "a message over the protocol's size";
            // Exceptions are off here: bad text gives a discarded value, which the next check
            // reports with the text itself.
            const auto j = nlohmann::json::parse(text, nullptr, false);
            if (j.is_discarded() || !j.is_object() || !j.contains("t")) {
                problem = "a message that is no JSON object: " + text.substr(0, 200);
                continue;
            }
            if (j["t"] == "welcome") {
                // A connection that left its seat may take one in a new room, whose events count from 1.
                last_event.erase(conn);
            } else if (j["t"] == "event") {
                const std::int64_t n = j["n"];
                // A connection with no number on record may begin anywhere; after 4, only 5
                // passes.
                if (last_event.count(conn) && n != last_event[conn] + 1) problem = "an event out of order: " + text.substr(0, 200);
                last_event[conn] = n;
            } else if (j["t"] == "resumed" && !j["events"].empty()) {
                // Replayed events move the count to the last of them; an empty replay leaves it as
                // it was.
                last_event[conn] = j["events"].back()["n"];
            } else if (j["t"] == "snapshot") {
                last_event[conn] = j["last_event"];
            }
        }
        // The caller reuses this Output, so events left in it would be read twice and reported as
        // out of order.
        out = {};
    }
};

}  // namespace

std::string online_message_input(const std::uint8_t* data, std::size_t size) {
    try {
        FixedRandom random;
        online::Limits limits;
        limits.messages_per_second = 1000;
        online::Hub hub(random, nullptr, limits);
        Checked checked;
        online::Output out;
        std::int64_t now = 1'000'000;
        hub.opened(1, "127.0.0.1", now);
        hub.opened(2, "127.0.0.1", now);
        hub.received(1, R"({"t":"create","v":1,"id":1,"name":"Asha","avatar":"avatar_3"})", now, out);
        std::string code;
        // The room code must be picked out before take() empties the output, as the join message
        // needs it.
        for (const auto& [conn, text] : out.sends)
            if (const auto j = nlohmann::json::parse(text); j["t"] == "welcome") code = j["code"];
        checked.take(out);
        hub.received(2, R"({"t":"join","v":1,"id":1,"code":")" + code + R"(","name":"Ravi","avatar":"avatar_1"})", now, out);
        hub.received(1, R"({"t":"start","id":2})", now, out);
        checked.take(out);
        // Each line is sent by one of the two, in turn; a second of the clock passes between them.
        const std::string_view input(reinterpret_cast<const char*>(data), size);
        std::size_t start = 0;
        // With <= an empty input still sends one empty message, and "a\n" sends "a" and then an
        // empty one.
        for (int line = 0; line < 64 && start <= input.size(); ++line) {
            const std::size_t end = std::min(input.find('\n', start), input.size());
            hub.received(static_cast<online::ConnId>(1 + line % 2), input.substr(start, end - start), now, out);
            checked.take(out);
            now += 1000;
            hub.tick(now, out);
            checked.take(out);
            if (!checked.problem.empty()) return checked.problem;
            start = end + 1;
        }
        // The clock runs on past every timer: the match goes on by itself, soundly.
        for (int k = 0; k < 30; ++k) {
            now += 61'000;
            hub.tick(now, out);
            checked.take(out);
        }
        return checked.problem;
    } catch (const std::exception& e) {
        // Also reached when a check above reads a field of the wrong type, such as an "n" that is
        // text.
        return std::string("threw: ") + e.what();
    }
}

}  // namespace fuzz
