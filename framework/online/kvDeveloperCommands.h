#pragma once
// The framework's developer commands for kvConsole: the host's facts, links, sharing, notifications,
// forcing an interstitial, failing the cloud and quitting. Each looks its manager up when it runs.
class kvConsole;

void kvAddDeveloperCommands(kvConsole& console);
