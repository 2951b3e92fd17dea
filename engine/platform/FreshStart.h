#pragma once
// The engine as a new process starts it, for a host that runs one game after another in one
// process (the test fixtures, the benchmarks): the director without scene, actions, timers or
// listeners; the texture, sprite-frame, animation and font caches empty; the audio engine ended;
// the autorelease pool drained; the file paths as the process began with them. Call it once the
// game object is gone: a pending texture decode is waited for and its callbacks are dropped, as
// the objects they would call back may no longer exist. Main thread.
namespace engine {

void FreshStart();

}  // namespace engine
