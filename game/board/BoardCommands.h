#pragma once
// The game's developer commands for kvConsole: open a level, solve the board, show the next hint.
class kvConsole;

void AddBoardCommands(kvConsole& console);
