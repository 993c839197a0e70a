// libFuzzer target: the script reader (make check runs it for a fixed number of inputs).
#include <cstdio>
#include <cstdlib>

#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem = fuzz::script_input(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_script: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
