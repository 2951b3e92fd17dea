#pragma once
// Where the program keeps a file of its own under the XDG base directories: $VARIABLE/spanwise/NAME,
// or HOME/FALLBACK/spanwise/NAME when the variable is unset. Only an absolute variable counts (a
// relative one is ignored, as the base directory rules say). "" without either.
#include <string>

std::string XdgPath(const char* variable, const char* homeFallback, const char* name);
