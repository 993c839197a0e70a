#pragma once
// Dice anyone can check, and the room's other secrets. A match's faces come
// from a secret seed of 32 random bytes: roll r's face is the first byte
// below 252 of SHA-256(seed || r as 8 bytes || c as 4 bytes, most
// significant first) for c = 0, 1, ..., taken mod 6, plus 1, so each face has
// probability exactly 1/6. The seed's SHA-256 is published at the start and
// the seed at the end, so every player can check every roll.
//
// SHA-256, the random bytes and the constant-time comparison are libsodium's,
// which builds natively and with Emscripten alike, so the browser checks the
// rolls with the very same function.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace online {

using Seed = std::array<std::uint8_t, 32>;
using Digest = std::array<std::uint8_t, 32>;

Digest sha256(std::span<const std::uint8_t> bytes);
// The face (1..6) of roll `roll` (1 for the match's first) of the match of `seed`.
int face_of_roll(const Seed& seed, std::uint64_t roll);
// SHA-256 of the seed: what the match publishes at its start.
Digest commitment(const Seed& seed);

// Bytes as lower-case hex, and back (nothing for a text that is not exactly
// that many bytes of hex).
std::string to_hex(std::span<const std::uint8_t> bytes);
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> from_hex(std::string_view hex);
extern template std::optional<std::array<std::uint8_t, 16>> from_hex<16>(std::string_view);
extern template std::optional<std::array<std::uint8_t, 32>> from_hex<32>(std::string_view);

// Where the room's random bytes come from: the operating system's generator
// (libsodium's randombytes_buf), or, in tests, a seeded one.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void fill(std::span<std::uint8_t> out) = 0;
};
class SystemRandom final : public RandomSource {
public:
    SystemRandom();
    void fill(std::span<std::uint8_t> out) override;
};

// Two digests equal, compared in time that does not depend on where they differ.
bool same_digest(const Digest& a, const Digest& b);

}  // namespace online
