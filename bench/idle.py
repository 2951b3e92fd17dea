#!/usr/bin/env python3
"""What a resting screen and a drag cost in a window (run under Xvfb, DISPLAY set, xdotool installed).

  bench/idle.py BUILD_DIR [SECONDS] [-- EXTRA GAME OPTIONS]

Three cases, each a fresh game in a 720 x 1280 window: the main menu left alone, the largest level
(pack 15, level 100: 12 x 15, 8 directions, 3 bridges) left alone, and that level under a mouse drag
from one of its islands going round a circle once a second (xdotool). Each case waits until its screen is shown
and 3 s more for it to settle, then measures SECONDS (default 10): the whole process's CPU (every
thread, the GL driver's included), the main thread's, and the frames drawn and skipped, from the
game's --report-frames lines. EXTRA options go to the game, e.g. --draw-every-frame to compare with
drawing every frame.
"""
import math
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

build = sys.argv[1]
args = sys.argv[2:]
extra = []
if "--" in args:
    extra = args[args.index("--") + 1:]
    args = args[:args.index("--")]
seconds = float(args[0]) if args else 10.0
exe = os.path.join(build, "src", "spanwise")
REPORT = re.compile(r"frames: ([\d.]+) s: (\d+) drawn, (\d+) skipped; CPU ([\d.]+) s in the process, ([\d.]+) s on")


class Game:
    def __init__(self, options):
        env = dict(os.environ, SPANWISE_DATA_DIR=tempfile.mkdtemp(prefix="spanwise-idle-"))
        env.pop("SPANWISE_QUIET_LOG", None)
        self.p = subprocess.Popen([exe, "--size", "720x1280", "--report-frames", *options, *extra], env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.shown = threading.Event()
        self.reports = []
        threading.Thread(target=self._read_log, daemon=True).start()
        threading.Thread(target=self._read_reports, daemon=True).start()

    def _read_log(self):
        for line in self.p.stderr:
            if re.search(r"game mode \d shown", line):
                self.shown.set()

    def _read_reports(self):
        for line in self.p.stdout:
            m = REPORT.search(line)
            if m:
                self.reports.append((time.monotonic(), [float(g) for g in m.groups()]))

    def last_report(self, after):
        while True:
            if self.p.poll() is not None:
                raise SystemExit("the game ended early")
            fresh = [r for r in self.reports if r[0] >= after]
            if fresh:
                return fresh[0][1]
            time.sleep(0.05)

    def stop(self):
        self.p.terminate()
        self.p.wait()


# The finger goes down on an island (the "9" of the largest level, left side) and circles around it,
# so the preview turns through the island's directions.
def drag(stop, island):
    window = subprocess.run(["xdotool", "search", "--sync", "--name", "Spanwise"], capture_output=True,
                            text=True).stdout.split()[0]
    x0, y0 = island
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x0), str(y0), "mousedown", "1"])
    t0 = time.monotonic()
    while not stop.is_set():
        a = 2 * math.pi * (time.monotonic() - t0)
        subprocess.run(["xdotool", "mousemove", "--window", window, str(int(x0 + 150 + 150 * math.cos(a))),
                        str(int(y0 + 150 * math.sin(a)))])
        time.sleep(1 / 120)
    subprocess.run(["xdotool", "mouseup", "1"])


def measure(name, options, dragging=False):
    game = Game(options)
    if not game.shown.wait(30):
        game.stop()
        raise SystemExit("%s: the screen never showed" % name)
    time.sleep(3)
    stop = threading.Event()
    dragger = None
    if dragging:
        dragger = threading.Thread(target=drag, args=(stop, (95, 830)))
        dragger.start()
        time.sleep(0.5)
    first = game.last_report(time.monotonic())
    time.sleep(seconds)
    last = game.last_report(time.monotonic())
    stop.set()
    if dragger:
        dragger.join()
    game.stop()
    span = last[0] - first[0]
    drawn, skipped = last[1] - first[1], last[2] - first[2]
    print("%-22s %5.1f s: %6.2f %% of a core (process), %6.2f %% (main thread); %4d frames drawn, %4d skipped" %
          (name, span, 100 * (last[3] - first[3]) / span, 100 * (last[4] - first[4]) / span, drawn, skipped))
    sys.stdout.flush()


measure("main menu at rest", [])
measure("largest level at rest", ["--level", "15:99"])
measure("largest level, a drag", ["--level", "15:99"], dragging=True)
