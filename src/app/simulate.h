#pragma once
#include <nlohmann/json.hpp>

#include "app/command_line.h"

// `ludo simulate`: whole matches against the computer on the virtual clock,
// with the real controller, pawns, search and timers (the search a worker on
// the frame loop's thread, engine/worker.h); only the frames the match needs
// are run.
int run_simulate(const CommandLine& cl);
// The same, as the JSON object `--json` prints.
nlohmann::json simulate_matches(const CommandLine& cl);
