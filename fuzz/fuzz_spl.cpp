// Arbitrary bytes through the keyframe curve reader and its sampling: no crash, and every curve
// kept is made of finite points in time order, so that sampling stays finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "framework/ui/kvSPL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::SetLogToStderr(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    kvSPLData spl;
    kvSPLData::PointList list;
    const float last = spl._ParseSPL(text, "fuzz.spl", list);
    if (list.empty()) {
        if (last != -1.0f) __builtin_trap();
        return 0;
    }
    if (last != list.back().first) __builtin_trap();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!std::isfinite(list[i].first) || !std::isfinite(list[i].second)) __builtin_trap();
        if (i > 0 && list[i].first < list[i - 1].first) __builtin_trap();
    }
    const float probes[] = {-1.0f, 0.0f, list.front().first, last * 0.5f, last, last + 1.0f};
    for (float t : probes) {
        if (!std::isfinite(kvSPLData::_Get(list, t))) __builtin_trap();
    }
    return 0;
}
