#pragma once
// A short report of a crash for the player to send: the version, the signal and the log's last lines,
// written when the program dies on a fatal signal to $XDG_STATE_HOME/spanwise/crash.txt (by default
// ~/.local/state/spanwise), never into the working folder. The lines are kept in a fixed buffer as
// they are logged, so the signal handler only copies bytes out with write(2).
#include <string>

namespace crashreport {

// The report's path for this environment, or "" when neither XDG_STATE_HOME nor HOME is set.
std::string ReportPath();

// Keeps the log's last lines and installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT; the default action follows the report, so the exit status still tells the signal.
// When the previous run left a report, logs where it is. Does nothing in sanitizer builds, whose
// own reports say more.
void Install(const char* version);

}  // namespace crashreport
