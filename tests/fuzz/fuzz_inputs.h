#pragma once
// One input of the script reader, the settings reader or the saved-match
// reader, and what must hold
// after it: "" when everything does, else what went wrong. Shared by the
// libFuzzer targets (which stop at the first problem) and the corpus test of
// the normal suite.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The bytes as a headless script on a running game (waits bounded to two
// virtual seconds in all, no files written): a refused line names itself,
// and the board, the controllers and every object's lifetime stay sound.
std::string script_input(const std::uint8_t* data, std::size_t size);

// The bytes as settings.json: never a throw, and the settings the game gets
// are usable (bet limits finite, in range, the lower first; a known ads_fill).
std::string settings_input(const std::uint8_t* data, std::size_t size);

// The bytes as the text of a saved match: reading it never throws; a save it
// takes writes back as the same save, holds a position a match can reach, and
// resumed in a running game plays on with the board, the controllers and
// every object's lifetime sound.
std::string saved_match_input(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
