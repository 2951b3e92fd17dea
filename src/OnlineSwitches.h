#pragma once
// The desktop program's switches for the online stand-ins, so every path of the ads and the cloud
// can be reached by hand and in tests. Their names, arguments and descriptions are in the command
// line's table (src/CommandLine.cpp). The profile (the writable folder) is chosen with the
// environment variable SPANWISE_DATA_DIR.
#include <string>

namespace OnlineSwitches {

// Sets the switch `name` from `value` (null for the switches without one); false, with an error
// printed where the value alone cannot tell why, when the value is bad or the name unknown.
bool Apply(const std::string& name, const char* value);
// Gives the online services the desktop providers these switches describe.
void Install();

}  // namespace OnlineSwitches
