#pragma once
// One input of the online message reader: the bytes, line by line, as the
// messages two seated clients send in a match under way. "" when everything
// held, else what went wrong.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Never a throw; every answer and event is one JSON object within the
// protocol's size; each connection's events are numbered with no gap.
std::string online_message_input(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
