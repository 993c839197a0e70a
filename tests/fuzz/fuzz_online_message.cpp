// libFuzzer target: the online message reader and the rooms behind it (make check runs it for a fixed number of inputs).
#include <cstdio>
#include <cstdlib>

#include "online_message_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem = fuzz::online_message_input(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_online_message: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
