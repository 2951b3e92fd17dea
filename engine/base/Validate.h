#pragma once
// Checks of invariants that no input can break, only a bug of ours (a scheduler's order, a node's
// children): compiled in for the sanitizer builds, which define SPANWISE_VALIDATE, so that such a
// bug stops close to its cause. A failed check prints its message and aborts; without
// SPANWISE_VALIDATE a check compiles to nothing, and with it a check that holds changes nothing.
// Bad input is never checked this way: it is logged and answered with a neutral value.
#ifdef SPANWISE_VALIDATE
#include <cstdio>
#include <cstdlib>

namespace engine {
[[noreturn]] inline void ValidationFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}
}  // namespace engine

#define SPANWISE_VALIDATE_CHECK(condition, what) \
    ((condition) ? (void)0 : ::engine::ValidationFailed(what, __FILE__, __LINE__))
#else
#define SPANWISE_VALIDATE_CHECK(condition, what) ((void)0)
#endif
