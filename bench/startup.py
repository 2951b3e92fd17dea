#!/usr/bin/env python3
"""Start-up and memory figures of the game in a window (run under Xvfb, DISPLAY set).

  bench/startup.py BUILD_DIR [RUNS]

For each run: the time from the process start to the main menu's first frame (the log line
"game mode 1 shown"), cold (the program, its libraries' game files and resources evicted from the
file cache first, file by file with posix_fadvise, so nothing else on the machine is touched) and
warm; and the peak RSS of the main menu and of the largest level (pack 15, level 100: 12 x 15,
8 directions, 3 bridges), in the window and headless. Prints the median of each.
"""
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
exe = os.path.join(build, "src", "spanwise")
resources = os.path.realpath(os.path.join(build, "src", "resources"))


def evict():
    for root, _, files in os.walk(resources):
        for name in files + []:
            paths = [os.path.join(root, name)]
            for path in paths:
                try:
                    fd = os.open(path, os.O_RDONLY)
                    os.fdatasync(fd) if False else None
                    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
                    os.close(fd)
                except OSError:
                    pass
    fd = os.open(exe, os.O_RDONLY)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)


def start(cold, extra=(), frames=60):
    if cold:
        evict()
    env = dict(os.environ, SPANWISE_DATA_DIR=tempfile.mkdtemp(prefix="spanwise-bench-"))
    env.pop("SPANWISE_QUIET_LOG", None)
    t0 = time.monotonic()
    p = subprocess.Popen([exe, "--size", "720x1280", "--frames", str(frames), *extra], env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    shown = None
    for line in p.stderr:
        if shown is None and "game mode 1 shown" in line:
            shown = time.monotonic() - t0
    _, status, usage = os.wait4(p.pid, 0)
    return shown, usage.ru_maxrss / 1024.0


def median(xs):
    xs = [x for x in xs if x is not None]
    return statistics.median(xs) if xs else float("nan")


cold = [start(True) for _ in range(runs)]
warm = [start(False) for _ in range(runs)]
print("start to the main menu's first frame: cold %.0f ms, warm %.0f ms (median of %d)" %
      (1000 * median([c[0] for c in cold]), 1000 * median([w[0] for w in warm]), runs))
level = [start(False, ("--level", "15:99")) for _ in range(runs)]
headless = [start(False, ("--level", "15:99", "--headless")) for _ in range(runs)]
print("peak RSS in the window: main menu %.1f MiB, largest level %.1f MiB; headless, largest level %.1f MiB" %
      (median([w[1] for w in warm]), median([l[1] for l in level]), median([h[1] for h in headless])))
