#pragma once
// The desktop program's switches for the online stand-ins, so every path of the ads and the cloud
// can be reached by hand and in tests:
//   --online FILE          a scenario file (see framework/online/kvOnlineScenario.h)
//   --ads-fail CODE        every ad load fails with this SDK error (a number or a name: NoFill ...)
//   --ads-show-fail CODE   every show fails with this error
//   --ads-delay SECONDS    how long a load takes
//   --ads-card SECONDS     how long the house card stays up
//   --ads-never-close      the card goes away but the ad never reports its close
//   --cloud-dir DIR        the snapshot folder (profiles given the same one share their cloud)
//   --cloud-delay MS       added before every cloud step
//   --cloud-sign-in ok|fail|cancel
//   --cloud-fail-read N    the next N snapshot reads fail
//   --cloud-fail-commit N  the next N snapshot commits fail
//   --cloud-empty-first    the first read finds an empty snapshot
//   --cloud-connect        signs in at start, as for a player who signed in before
// The profile (the writable folder) is chosen with the environment variable SPANWISE_DATA_DIR.
#include <string>

namespace OnlineSwitches {

// When argv[i] is one of the switches above: reads its value (advancing i), sets ok to whether
// the value was good (an error is printed), and answers true. False for any other argument.
bool Parse(int argc, char** argv, int& i, bool& ok);
// Gives the online services the desktop providers these switches describe.
void Install();
const char* Usage();
// One line per switch, for --help.
const char* Help();

}  // namespace OnlineSwitches
