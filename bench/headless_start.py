#!/usr/bin/env python3
"""The headless start and memory: the menu, and level 8 straight away, one frame each.

    python3 bench/headless_start.py
    python3 bench/headless_start.py --rounds 31 --game old=../old-build/excavator

Each round runs every config once, in turn (each game binary's menu, then its level 8),
so slow spells of a shared machine hit them alike. Per run: the wall time from spawning
`excavator --headless [--level 8] --frames 1` to its exit, and its peak resident memory
(wait4's ru_maxrss). Prints medians, the ratios to the first game's and `uptime` before
and after.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = [("menu", []), ("L8", ["--level", "8"])]


def uptime():
    try:
        return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
    except OSError:
        return "(no uptime)"


def run(argv):
    """Wall milliseconds to exit and peak RSS in MB."""
    t0 = time.monotonic()
    p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    ms = (time.monotonic() - t0) * 1e3
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"headless_start: {' '.join(argv)} failed")
    return ms, usage.ru_maxrss / 1024.0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", type=int, default=21)
    ap.add_argument("--game", action="append", default=[], metavar="NAME=PATH",
                    help="a game binary to measure (default: this build's as 'now'); repeat to compare")
    args = ap.parse_args()
    games = [g.split("=", 1) for g in args.game] or [["now", os.path.join(os.path.dirname(HERE), "build", "excavator")]]
    print("before:", uptime())
    data = tempfile.mkdtemp(prefix="exc-headless-start-")
    results = {(g, s): ([], []) for g, _ in games for s, _ in SCENES}
    for _ in range(args.rounds):
        for name, path in games:
            for scene, extra in SCENES:
                ms, mb = run([path, "--headless", "--frames", "1", "--data-dir", data] + extra)
                results[(name, scene)][0].append(ms)
                results[(name, scene)][1].append(mb)
    first = games[0][0]
    for scene, _ in SCENES:
        base_ms = statistics.median(results[(first, scene)][0])
        base_mb = statistics.median(results[(first, scene)][1])
        for name, _ in games:
            ms = statistics.median(results[(name, scene)][0])
            mb = statistics.median(results[(name, scene)][1])
            print(f"{scene:5} {name:8} {ms:7.1f} ms ({ms / base_ms:4.2f}x)  {mb:6.1f} MB ({mb / base_mb:4.2f}x)")
    print("after: ", uptime())
    return 0


if __name__ == "__main__":
    sys.exit(main())
