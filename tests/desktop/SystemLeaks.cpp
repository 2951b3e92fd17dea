// Keeps SDL's video subsystem (and with it the X display and the GL driver it loaded) for the whole
// test run, as a running game does: closing the display unloads the driver, and LeakSanitizer would
// then report the driver's own bookkeeping, reachable only from the unloaded library, as leaks.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

class KeepVideoOpen : public ::testing::Environment {
public:
    void SetUp() override { SDL_InitSubSystem(SDL_INIT_VIDEO); }
};

const ::testing::Environment* const g_keepVideo = ::testing::AddGlobalTestEnvironment(new KeepVideoOpen);

}  // namespace

// The D-Bus client library SDL opens keeps a buffer for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
