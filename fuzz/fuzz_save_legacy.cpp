// Arbitrary bytes as a save file in the key-value format: every read must give a value or its
// default without reading past the data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "framework/save/kvSaveLegacy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::SetLogToStderr(false), true);
    (void)quiet;
    std::vector<uint8_t> bytes(data, data + size);
    kvSaveRWWrapperVectorLegacy stream(bytes);
    kvSaveLegacy load;
    if (!load.BeginLoad(&stream)) return 0;
    // The progress record's reads, in its order, then out of order and repeated.
    int packs = load.ReadInt("A", 0);
    std::vector<uint8_t> levels(100);
    for (int id = 0; id < 18 && id < packs; ++id) load.ReadArrayD("Z", id, levels.data(), id % 2 ? 100 : 40);
    load.ReadBool("E", true);
    load.ReadFloat("P", 0);
    load.ReadInt("ASCD", 0);
    load.ReadInt("ASIAVT", 0);
    load.ReadString("name", "");
    load.ReadStringD("S", 3, "");
    load.ReadIntD("Z", 0, 0);
    load.ReadArray("Z0", levels.data(), levels.size());
    load.ReadInt("A", 0);
    load.EndLoad();
    return 0;
}
