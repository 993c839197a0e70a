#pragma once
#include "app/command_line.h"

// `ludo simulate`: whole matches against the computer on the virtual clock.
int run_simulate(const CommandLine& cl);
