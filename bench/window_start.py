#!/usr/bin/env python3
"""The window's start and memory against a bare window, in one run.

    LP_NUM_THREADS=2 xvfb-run -a -s '-screen 0 1280x720x24' python3 bench/window_start.py
    ... bench/window_start.py --rounds 7 --game old=../old-build/excavator

Each round spawns every config once, in turn (the bare window, the bare window that
also draws with six small programs, then the main menu, level 1 and level 8 of each
game binary), so slow spells of a shared machine hit them alike. Per run: the wall
time from spawning the process to the arrival of its first-frame line on stderr (the
game prints it with EXC_REPORT_TIMING=1), and its peak resident memory (wait4's
ru_maxrss) after FRAMES frames. Prints medians, the ratios to the bare window's and
`uptime` before and after.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = [("menu", []), ("L1", ["--level", "1"]), ("L8", ["--level", "8"])]


def uptime():
    try:
        return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
    except OSError:
        return "(no uptime)"


def spawn(argv, marker, env):
    """Spawn-to-marker milliseconds (None if it never came) and peak RSS in MB."""
    t0 = time.monotonic()
    p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    first = None
    tail = []
    for raw in p.stderr:
        if first is None and marker.search(raw.decode(errors="replace")):
            first = (time.monotonic() - t0) * 1e3
        tail = (tail + [raw])[-10:]
    p.stderr.close()
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.stderr.write(b"".join(tail).decode(errors="replace"))
        raise SystemExit(f"window_start: {' '.join(argv)} exited with {p.returncode}")
    return first, usage.ru_maxrss / 1024.0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    build = os.path.join(os.path.dirname(HERE), "build")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--frames", type=int, default=120)
    ap.add_argument("--bare", default=os.path.join(build, "window_bare"))
    ap.add_argument("--cold", action="store_true", help="without Mesa's shader cache, as at the very first start")
    ap.add_argument("--game", action="append", default=[], metavar="NAME=PATH",
                    help="a game binary to measure (repeatable; default game=build/excavator)")
    a = ap.parse_args()
    games = [g.split("=", 1) if "=" in g else ["game", g] for g in a.game] or [["game", os.path.join(build, "excavator")]]
    for path in [a.bare] + [p for _, p in games]:
        if not os.access(path, os.X_OK):
            raise SystemExit(f"window_start: no {path}: build with -DEXC_BENCH=ON")
    if not os.environ.get("DISPLAY"):
        raise SystemExit("window_start: no DISPLAY: run under xvfb-run")

    data = tempfile.mkdtemp(prefix="exc_window_start_")
    env = dict(os.environ, ALSOFT_DRIVERS="null", EXC_REPORT_TIMING="1")
    if a.cold:
        env["MESA_SHADER_CACHE_DISABLE"] = "true"
    configs = [("bare", [a.bare, str(a.frames)], re.compile(r"window_bare: first frame")),
               # Also drawing with as many programs as the menu's first frame needs.
               ("bare+6 progs", [a.bare, str(a.frames), "6"], re.compile(r"window_bare: first frame"))]
    for name, path in games:
        for scene, args in SCENES:
            label = scene if len(games) == 1 else f"{name}:{scene}"
            argv = [path, "--frames", str(a.frames), "--data-dir", data] + args
            configs.append((label, argv, re.compile(r"excavator: first frame after")))

    print("before:", uptime())
    results = {label: ([], []) for label, _, _ in configs}
    try:
        for _ in range(a.rounds):
            for label, argv, marker in configs:
                ms, rss = spawn(argv, marker, env)
                if ms is None:
                    raise SystemExit(f"window_start: {label} printed no first-frame line")
                results[label][0].append(ms)
                results[label][1].append(rss)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    print("after: ", uptime())

    bare_ms = statistics.median(results["bare"][0])
    bare_rss = statistics.median(results["bare"][1])
    print(f"{a.rounds} rounds, {a.frames} frames a run{', no shader cache' if a.cold else ''}; medians (min-max)")
    print(f"{'config':<12} {'first frame ms':>22} {'x bare':>7} {'peak RSS MB':>20} {'- bare':>7}")
    for label, _, _ in configs:
        ms, rss = results[label]
        m, r = statistics.median(ms), statistics.median(rss)
        print(f"{label:<12} {m:8.1f} ({min(ms):5.0f}-{max(ms):5.0f}) {m / bare_ms:7.2f} "
              f"{r:7.1f} ({min(rss):4.0f}-{max(rss):4.0f}) {r - bare_rss:+7.1f}")


if __name__ == "__main__":
    main()
