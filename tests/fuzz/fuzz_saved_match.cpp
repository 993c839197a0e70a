// libFuzzer target: the saved-match reader (make check runs it for a fixed number of inputs).
#include <cstdio>
#include <cstdlib>

#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem = fuzz::saved_match_input(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_saved_match: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
