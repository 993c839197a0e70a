/*
 * Derives a match's dice from its seed and supplies the hashing, hex and random bytes used around
 * it. A roll depends on nothing but the seed and its number, so whoever learns the seed can repeat
 * it and compare the seed's hash with the commitment.
 */
#include "online/dice.h"

#include <sodium.h>

#include <stdexcept>

namespace online {

Digest sha256(std::span<const std::uint8_t> bytes) {
    Digest out{};
    crypto_hash_sha256(out.data(), bytes.data(), bytes.size());
    return out;
}

int face_of_roll(const Seed& seed, std::uint64_t roll) {
    // Bytes 0 to 31 hold the seed, 32 to 39 the roll, 40 to 43 the counter.
    std::array<std::uint8_t, 32 + 8 + 4> input{};
    std::copy(seed.begin(), seed.end(), input.begin());
    // Shifting fixes the byte order on every machine: roll 1 becomes seven zero bytes and a 1.
    for (int k = 0; k < 8; ++k) input[32 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(roll >> (56 - 8 * k));
    for (std::uint32_t counter = 0;; ++counter) {
        for (int k = 0; k < 4; ++k) input[40 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(counter >> (24 - 8 * k));
        // A byte of 251 gives 251 % 6 + 1 = 6; 252 to 255 are passed over, and a digest with no
        // usable byte leads to the next counter.
        for (std::uint8_t b : sha256(input))
            if (b < 252) return b % 6 + 1;   // 252 = 42 * 6: every face as likely
    }
}

Digest commitment(const Seed& seed) { return sha256(seed); }

std::string to_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> from_hex(std::string_view hex) {
    // Checking the length first keeps the indexes below in range. Upper-case digits are refused.
    if (hex.size() != 2 * N) return std::nullopt;
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::array<std::uint8_t, N> out{};
    for (std::size_t k = 0; k < N; ++k) {
        const int hi = nibble(hex[2 * k]), lo = nibble(hex[2 * k + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[k] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}
// The template's body is in this source file, so sizes other than these two would not link.
template std::optional<std::array<std::uint8_t, 16>> from_hex<16>(std::string_view);
template std::optional<std::array<std::uint8_t, 32>> from_hex<32>(std::string_view);

SystemRandom::SystemRandom() {
    // A repeated initialisation returns 1, which is no failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

void SystemRandom::fill(std::span<std::uint8_t> out) { randombytes_buf(out.data(), out.size()); }

bool same_digest(const Digest& a, const Digest& b) { return sodium_memcmp(a.data(), b.data(), a.size()) == 0; }

}  // namespace online
