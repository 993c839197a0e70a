// The online dice as the browser build computes them (the online library and
// libsodium, compiled and linked as the game links them): page_test.js runs
// this in Chromium and holds what it prints against the protocol's test vector.
#include <cstdio>
#include <string>

#include "online/dice.h"
#include "online/protocol.h"

int main() {
    online::Seed seed{};
    for (std::size_t k = 0; k < seed.size(); ++k) seed[k] = static_cast<std::uint8_t>(k);
    std::string faces;
    for (std::uint64_t roll = 1; roll <= 20; ++roll)
        faces += (faces.empty() ? "" : ",") + std::to_string(online::face_of_roll(seed, roll));
    const auto commitment = online::commitment(seed);
    const auto read_back = online::from_hex<32>(online::to_hex(commitment));
    std::printf("{\"commitment\": \"%s\", \"faces\": [%s], \"commitment_read_back\": %s, \"code_K7M2QP\": %s, \"code_K7M2Q0\": %s}\n",
                online::to_hex(commitment).c_str(), faces.c_str(),
                read_back && online::same_digest(*read_back, commitment) ? "true" : "false",
                online::valid_code("K7M2QP") ? "true" : "false", online::valid_code("K7M2Q0") ? "true" : "false");
    return 0;
}
