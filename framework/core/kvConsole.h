#pragma once
// The developer console: named commands typed at the overlay's prompt (kvDebug), read from
// standard input on the desktop (when asked for), or run by a host through Execute. Managers and
// the game add the commands they can answer (open a level, solve the board, force an ad ...) when
// they are installed and remove them when uninstalled. Everything runs on the game's thread:
// lines read from standard input are queued and run in the next Update.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/kvManager.h"

class kvConsole : public kvManager {
public:
    // The words after the command's name; returns the answer to show (may span lines).
    using Command = std::function<std::string(const std::vector<std::string>& args)>;

    kvConsole();
    ~kvConsole() override;

    // Adds "help", and starts reading standard input when ReadStandardInput is set.
    void Install() override;
    void Uninstall() override;
    // Runs the lines standard input gave since the last frame; their answers go to standard output.
    void Update(float dt) override;

    // A second command of the same name replaces the first.
    void AddCommand(const std::string& name, const std::string& usage, Command command);
    void RemoveCommand(const std::string& name);
    bool HasCommand(const std::string& name) const { return _commands.count(name) > 0; }
    // Runs one line: its first word names the command, the others are its arguments. Both the line
    // and the answer are logged (so the overlay shows them); an unknown name answers
    // "unknown command NAME (try help)".
    std::string Execute(const std::string& line);

    // Splits at runs of blanks.
    static std::vector<std::string> SplitWords(const std::string& line);

    // Set before Install (the desktop program's --console): commands are read from standard input.
    static bool ReadStandardInput;
    static kvConsole* Get;

private:
    struct Entry {
        std::string usage;
        Command command;
    };
    void _StartReading();
    void _StopReading();

    std::map<std::string, Entry> _commands;
    std::thread _reader;
    std::atomic<bool> _stopReading{false};
    std::mutex _mutex;
    std::vector<std::string> _lines;  // read, not yet run; under _mutex
};
