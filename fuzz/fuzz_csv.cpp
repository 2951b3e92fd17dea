// Arbitrary bytes through the CSV reader and the .kvz decoder: neither may crash, overflow or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "framework/core/kvCSVParser.h"
#include "framework/core/kvGenerics.h"

namespace {

class FuzzParser : public kvCSVParser {
public:
    void ReadLine(int lineIndex, std::vector<std::string>& fields) override {
        // The reader promises consecutive line numbers and at least one field per line.
        if (lineIndex != _expected++ || fields.empty()) __builtin_trap();
        for (const std::string& f : fields) _bytes += f.size();
    }
    void Parse(const std::string& text) { _Load(text); }

private:
    int _expected = 0;
    size_t _bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::SetLogToStderr(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzParser parser;
    parser.Parse(text);

    std::vector<uint8_t> kvz(data, data + size);
    kvGenerics::DecodeKV(kvz, FILEFORMAT_KVZ);
    // The same bytes once scrambled, so that real zlib streams in the corpus reach the inflater.
    std::vector<uint8_t> scrambled(data, data + size);
    kvGenerics::DecodeKV(scrambled, FILEFORMAT_SCRAMBLED);
    kvGenerics::DecodeKV(scrambled, FILEFORMAT_KVZ);
    return 0;
}
