// Cell and Occupants are small enough to be wholly inline: the search
// calls them at every node (cell.h).
#include "ai/cell.h"
