#pragma once
// Control of the file-call fault shim (FaultShim.cpp).

enum FaultCall : unsigned {
    FAULT_OPEN = 1u << 0,
    FAULT_READ = 1u << 1,
    FAULT_WRITE = 1u << 2,
    FAULT_RENAME = 1u << 3,
    FAULT_FSYNC = 1u << 4,
    FAULT_MKOSTEMP = 1u << 5,
    FAULT_FLOCK = 1u << 6,
    FAULT_CLOSE = 1u << 7,
    FAULT_ALL = 0xFFu,
};

extern "C" {
// From now on, the calls in `calls` on paths containing `pathPart` (or descriptors opened on
// them) are counted; from the `nth` (from 1) on, `times` of them (-1: all) fail with `error`.
// An `error` of 0 only counts.
void spanwise_fault_arm(unsigned calls, const char* pathPart, int error, int nth, int times);
// The same from a text "calls=open,read;path=...;errno=EIO;nth=1;times=1"; -1 when it names no
// call or no known errno.
int spanwise_fault_arm_plan(const char* plan);
void spanwise_fault_disarm();
// Matching calls seen, and failed, since the last arm.
int spanwise_fault_seen();
int spanwise_fault_failed();
const char* spanwise_fault_errno_name(int error);
}
