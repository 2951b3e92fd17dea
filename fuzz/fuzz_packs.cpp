// Arbitrary level files through the pack reader and on into the puzzle model: every line the reader
// keeps is loaded, solved by the hint solver as far as it goes and coloured, and nothing may crash,
// overflow or hang. The first byte picks the pack whose rules and sizes apply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "game/model/Grid.h"
#include "game/model/PackTable.h"
#include "game/progress/Packs.h"

namespace {

// Reads its file from the fuzzer's bytes instead of the resources.
class FuzzPack : public Pack {
public:
    FuzzPack(const PackTable::Entry& e, const std::vector<XY>& sizes)
        : Pack(e.id, e.menuOrder, LevelConfig(XY(0, 0), e.maxBridges, e.nbDirections), sizes, e.nameKey,
               e.nbLevels) {}
    void Parse(const std::string& text) {
        levels.clear();
        _Load(text);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::SetLogToStderr(false),
                         engine::FileUtils::Get().SetSearchPaths({"/nonexistent-spanwise-fuzz/"}), true);
    (void)quiet;
    if (size < 1) return 0;
    const PackTable::Entry& e = PackTable::Get(data[0] % PackTable::NB_PACKS);
    std::vector<XY> sizes;
    for (int i = 0; i < e.nbSizes; ++i) sizes.emplace_back(e.sizes[i].w, e.sizes[i].h);
    FuzzPack pack(e, sizes);
    pack.Parse(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (static_cast<int>(pack.levels.size()) > pack.nbLevels) __builtin_trap();

    Grid grid;
    for (size_t k = 0; k < pack.levels.size(); ++k) {
        const int level = static_cast<int>(k);
        grid.ManualInit(pack.GetConfig(level), pack.levels[k]);
        pack.GetLevelColor(level);
        bool solved = false;
        std::vector<XY> cells;
        for (int step = 0; step < 64; ++step) {
            grid.ResolveOneStep(solved, &cells);
            if (!grid.ResolveOneStep(solved, nullptr)) break;
        }
        grid.IsCompleted();
        std::vector<Island*> group;
        grid.FindSmallestIsolatedIsland(group);
    }
    return 0;
}
