// Common_Path and Pieces are small enough to be wholly inline: the search
// calls them at every node (common_path.h).
#include "ai/common_path.h"
