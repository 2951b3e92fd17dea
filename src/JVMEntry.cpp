// The library's start entry for a JVM without the engine's activity: the class
// com.kelvara.spanwise.HeadlessGame (tests/jni) starts the game headless on the calling thread,
// which becomes the game's thread, steps its frames, runs console commands and reads the log, so
// that a Java host can drive the bridge as the phone's activity would. On the phone the engine's
// activity starts the game instead (src/AndroidMain.cpp).
#include <jni.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "framework/core/jni/kvPlatformJNI.h"
#include "framework/core/kvConsole.h"
#include "framework/core/kvDebug.h"
#include "framework/core/kvGame.h"
#include "game/SpanGame.h"
#include "tests/support/SpanGameRun.h"

namespace {

struct Running {
    std::unique_ptr<kvPlatformJNI> host;
    std::unique_ptr<harness::SpanGameRun> driver;
    int sink = 0;
};

Running& Game() {
    static Running* running = new Running();
    return *running;
}

std::mutex g_logMutex;
std::vector<std::string> g_log;  // lines not yet taken, under g_logMutex

}  // namespace

extern "C" {

// start(resources folder, writable folder): false when the game did not start.
JNIEXPORT jboolean JNICALL Java_com_kelvara_spanwise_HeadlessGame_start(JNIEnv* env, jclass, jstring resources,
                                                                         jstring writable) {
    Running& game = Game();
    if (game.driver) return JNI_FALSE;
    game.sink = engine::AddLogSink([](const engine::LogEntry& entry) {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_log.push_back(engine::FormatLogLine(entry));
    });
    harness::RunOptions options = harness::PlayerOptions();
    options.resourceRoot = kvPlatformJNI::FromJava(env, resources);
    options.writablePath = kvPlatformJNI::FromJava(env, writable);
    game.host = std::make_unique<kvPlatformJNI>();
    // As on the phone, the host answers with its facts (cache folder, version, instant).
    kvGame::CallToPlatform("start", std::string());
    game.driver = std::make_unique<harness::SpanGameRun>();
    return game.driver->StartGame(options, 0, 0) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_kelvara_spanwise_HeadlessGame_frames(JNIEnv*, jclass, jint count) {
    Running& game = Game();
    if (!game.driver) return;
    for (jint i = 0; i < count; ++i) game.driver->Frame();
}

JNIEXPORT jstring JNICALL Java_com_kelvara_spanwise_HeadlessGame_command(JNIEnv* env, jclass, jstring line) {
    std::string answer = kvConsole::Get != nullptr ? kvConsole::Get->Execute(kvPlatformJNI::FromJava(env, line))
                                                   : std::string("no console");
    return kvPlatformJNI::ToJava(env, answer);
}

// The log lines since the last call, as "L/tag: message".
JNIEXPORT jobjectArray JNICALL Java_com_kelvara_spanwise_HeadlessGame_takeLog(JNIEnv* env, jclass) {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        lines.swap(g_log);
    }
    return kvPlatformJNI::ToJavaArray(env, lines);
}

// The lines the developer overlay keeps for its on-screen log.
JNIEXPORT jobjectArray JNICALL Java_com_kelvara_spanwise_HeadlessGame_overlayLines(JNIEnv* env, jclass) {
    return kvPlatformJNI::ToJavaArray(env, kvDebug::Get != nullptr ? kvDebug::Get->GetLines() : std::vector<std::string>());
}

// Sends a message to the host from a thread the VM does not know, which must be attached for it.
JNIEXPORT void JNICALL Java_com_kelvara_spanwise_HeadlessGame_sendFromNativeThread(JNIEnv* env, jclass, jstring name,
                                                                                    jstring arg) {
    std::string n = kvPlatformJNI::FromJava(env, name);
    std::string a = kvPlatformJNI::FromJava(env, arg);
    std::thread([n, a] { kvGame::CallToPlatform(n, a); }).join();
}

JNIEXPORT void JNICALL Java_com_kelvara_spanwise_HeadlessGame_stop(JNIEnv*, jclass) {
    Running& game = Game();
    if (game.driver) game.driver->Stop();
    game.driver.reset();
    game.host.reset();
    if (game.sink != 0) engine::RemoveLogSink(game.sink);
    game.sink = 0;
}

}  // extern "C"
