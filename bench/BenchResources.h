#pragma once
// The resource folder a benchmark reads: $SPANWISE_RESOURCES when set, as the game takes it, else
// the resources/ of the source tree the benchmark was built from.
#include <cstdlib>
#include <string>

inline std::string BenchResourceRoot() {
    const char* asked = std::getenv("SPANWISE_RESOURCES");
    return asked != nullptr && *asked != '\0' ? std::string(asked) : std::string(SPANWISE_RESOURCE_DIR);
}
