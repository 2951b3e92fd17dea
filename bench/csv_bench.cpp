// Throughput of the CSV reader on 1 MB of text: level-file lines of small integers, and
// localization-table lines with quoted texts.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvCSVParser.h"

namespace {

// Adds up the sizes of the field lists handed to ReadLine and keeps none of the texts, so storing
// results adds nothing to the measured time.
class CountingParser : public kvCSVParser {
public:
    void ReadLine(int, std::vector<std::string>& fields) override { count += fields.size(); }
    void Parse(const std::string& text) { _Load(text); }
    size_t count = 0;
};

// 1,048,576 bytes. The builders test the size before each line, so a text ends on a whole line and
// may run slightly over; throughput therefore uses text.size().
const size_t TARGET = 1 << 20;

std::string LevelText() {
    std::string text;
    for (int line = 0; text.size() < TARGET; ++line) {
        for (int b = 0; b < 12; ++b) {
            char group[64];
            std::snprintf(group, sizeof group, "%s%d,%d,%d,%d,%d", b ? "," : "", (line + b) % 11, b % 9,
                          (line * 3 + b) % 11, (b + 4) % 9, 1 + (line + b) % 3);
            text += group;
        }
        text += '\n';
    }
    return text;
}

std::string LocText() {
    std::string text = "id,en,fr,de\r\n";
    for (int line = 0; text.size() < TARGET; ++line) {
        // Four fields, matching the header. The comma inside the quoted English text belongs to
        // the field, and each doubled quote stands for one literal quote.
        text += "TXT_" + std::to_string(line) +
                ",\"Connect the islands, then tap \"\"next\"\"\",\"Reliez les îles, puis touchez « suivant »\","
                "Verbinde die Inseln\r\n";
    }
    return text;
}

void Parse(benchmark::State& state, const std::string& text) {
    size_t fields = 0;
    for (auto _ : state) {
        // count is never reset, so a new parser per pass keeps the reported fields those of a
        // single pass.
        CountingParser p;
        p.Parse(text);
        fields = p.count;
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["fields"] = double(fields);
}

void BM_CsvLevelLines(benchmark::State& state) { Parse(state, LevelText()); }
void BM_CsvQuotedLocTable(benchmark::State& state) { Parse(state, LocText()); }

// The whole road through Load: file read through the search paths, then parsing.
void BM_CsvLoadFile(benchmark::State& state) {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char tmpl[] = "/tmp/spanwise-csvbench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string path = std::string(tmpl) + "/levels.csv";
    const std::string text = LevelText();
    engine::FileUtils::Get().WriteStringToFile(text, path);
    for (auto _ : state) {
        CountingParser p;
        p.Load(path);
        benchmark::DoNotOptimize(p.count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    // rmdir only removes an empty folder, so the file goes first.
    std::remove(path.c_str());
    ::rmdir(tmpl);
}

}  // namespace

BENCHMARK(BM_CsvLevelLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvQuotedLocTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvLoadFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
