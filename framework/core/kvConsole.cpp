/*
 * Runs text commands looked up by name and, on request, feeds them from standard input through a
 * reader thread. That thread cuts the input into lines and queues them in _lines under _mutex;
 * Update takes the queue and passes each line to Execute, so typed commands run on Update's thread
 * and not on the reader's. _commands has no lock, so it must be used from that one thread. Install
 * starts the reading; Uninstall and the destructor both stop it.
 */
#include "framework/core/kvConsole.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "engine/base/Log.h"
#include "framework/core/kvSingleton.h"

namespace {
const char* const kTag = "kvConsole";
// How often the reader looks at its stop flag while standard input is silent.
constexpr int kPollMs = 100;
}  // namespace

kvConsole* kvConsole::Get = nullptr;
bool kvConsole::ReadStandardInput = false;

kvConsole::kvConsole() { kvRegisterSingleton(Get, this, kTag); }

kvConsole::~kvConsole() {
    // The thread must be joined before the members it uses go away; destroying a joinable
    // std::thread also ends the program. After an Uninstall this does nothing more.
    _StopReading();
    kvUnregisterSingleton(Get, this);
}

void kvConsole::Install() {
    AddCommand("help", "help: the commands", [this](const std::vector<std::string>&) {
        std::string out;
        for (const auto& entry : _commands) out += (out.empty() ? "" : "\n") + entry.second.usage;
        return out;
    });
    if (ReadStandardInput) _StartReading();
}

void kvConsole::Uninstall() {
    _StopReading();
    RemoveCommand("help");
}

void kvConsole::Update(float dt) {
    (void)dt;
    std::vector<std::string> lines;
    {
        // The lock covers only the swap, so the reader can go on queuing while commands run.
        std::lock_guard<std::mutex> lock(_mutex);
        lines.swap(_lines);
    }
    for (const std::string& line : lines) {
        std::string answer = Execute(line);
        if (!answer.empty()) std::printf("%s\n", answer.c_str());
        std::fflush(stdout);
    }
}

void kvConsole::AddCommand(const std::string& name, const std::string& usage, Command command) {
    _commands[name] = Entry{usage, std::move(command)};
}

void kvConsole::RemoveCommand(const std::string& name) { _commands.erase(name); }

// There is no quoting, so an argument cannot contain a blank: "open  3" gives "open" and "3".
std::vector<std::string> kvConsole::SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

std::string kvConsole::Execute(const std::string& line) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) return std::string();
    KV_LOG(kTag, "> %s", line.c_str());
    auto found = _commands.find(words[0]);
    std::string answer;
    if (found == _commands.end()) {
        answer = "unknown command " + words[0] + " (try help)";
    } else {
        // Copied: a command may remove itself (or others) while it runs.
        Command command = found->second.command;
        words.erase(words.begin());
        answer = command(words);
    }
    if (!answer.empty()) KV_LOG(kTag, "%s", answer.c_str());
    return answer;
}

void kvConsole::_StartReading() {
    // A reader that met the end of input is still joinable, so a new one starts only after
    // _StopReading has joined it.
    if (_reader.joinable()) return;
    _stopReading = false;
    // Polled rather than blocked in a read, so that the thread can be told to stop and joined.
    _reader = std::thread([this] {
        std::string pending;
        char buffer[256];
        while (!_stopReading) {
            pollfd in{STDIN_FILENO, POLLIN, 0};
            int ready = ::poll(&in, 1, kPollMs);
            if (ready <= 0) continue;
            ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
            if (n <= 0) break;  // end of input
            pending.append(buffer, size_t(n));
            size_t end;
            // One read may hold several lines or part of one. The unfinished tail waits in
            // pending: "he" followed by "lp\n" queues "help" once.
            while ((end = pending.find('\n')) != std::string::npos) {
                std::lock_guard<std::mutex> lock(_mutex);
                _lines.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    });
}

void kvConsole::_StopReading() {
    _stopReading = true;
    if (_reader.joinable()) _reader.join();
}
